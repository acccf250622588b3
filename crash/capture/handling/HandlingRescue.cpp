/*
 * Builds and stores what remains of a report when a handling step faults. If a composed report
 * exists, a line naming the failed step is inserted after its general part. Otherwise a minimal
 * report is built from the raw exception facts and an address list, taken from the built call
 * stack or scanned from the faulting thread's stack. StoreAfterFault then adds that text to the
 * log, or replaces the report already logged.
 */
#include "crash/capture/handling/HandlingRescue.h"

#include <cstdio>
#include <vector>

#include "base/AddressValue.h"
#include "base/MemoryAccess.h"
#include "base/ModuleAddress.h"
#include "crash/capture/StartUpFacts.h"
#include "crash/capture/handling/ReportLog.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/debuginfo/stack/StackList.h"
#include "crash/report/text/GeneralGroups.h"
#include "crash/report/text/ReportText.h"

namespace faultra {
namespace {

// These caps keep the minimal report short and the stack scan bounded: at most 64 addresses, and
// 16384 words (64 KiB of 4-byte words).
constexpr size_t kMostRawAddresses = 64;
constexpr size_t kMostStackWordsScanned = 16384;

std::string Hex8(uint32_t value) {
    char text[12];
    // Eight zero-padded upper-case hex digits, so 0x4A3C gives 00004A3C.
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

std::string ModuleFileName(const void* address) {
    char path[MAX_PATH] = "";
    if (HMODULE module = base::ModuleContaining(address)) GetModuleFileNameA(module, path, sizeof path);
    const std::string name = path;
    // With no slash, find_last_of returns npos and npos + 1 wraps to 0, so the whole name is kept;
    // with no module found the name is empty.
    return name.substr(name.find_last_of("\\/") + 1);
}

bool IsCodeAddress(uint32_t value) {
    MEMORY_BASIC_INFORMATION region{};
    if (!VirtualQuery(reinterpret_cast<const void*>(static_cast<uintptr_t>(value)), &region, sizeof region))
        return false;
    // Only committed image pages with some execute right count, so a stack word pointing into a
    // loaded module's code becomes an entry.
    return region.State == MEM_COMMIT && region.Type == MEM_IMAGE &&
           (region.Protect & (PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY));
}

// The faulting thread's entries of the call stack when it was built; else
// the raise address and the words of its stack that point into code, from
// the walk's start up.
std::vector<uint32_t> RawCallStack(const ExceptionBeingHandled& exception, const void* raiseAddress) {
    std::vector<uint32_t> addresses;
    if (exception.stack) {
        const TFaultraStackList& stack = *exception.stack;
        // Only entries of the raising thread are taken, and no more than 64.
        for (size_t i = 0; i < stack.count() && addresses.size() < kMostRawAddresses; ++i)
            if (stack[i].ThreadId == exception.record.RaiseThreadId) addresses.push_back(stack[i].CodeAddress);
        // If the built stack holds nothing for that thread, the raw scan below is used instead.
        if (!addresses.empty()) return addresses;
    }
    addresses.push_back(base::AddressValue(raiseAddress));
    const auto* word = reinterpret_cast<const uint32_t*>(exception.thread.stackCursor);
    const auto* top = reinterpret_cast<const uint32_t*>(exception.thread.stackTop);
    // The scan stops at the stack top, after 16384 words, at 64 addresses, or at the first
    // unreadable word.
    for (size_t scanned = 0; word && word < top && scanned < kMostStackWordsScanned &&
                             addresses.size() < kMostRawAddresses && base::IsReadable(word, sizeof *word);
         ++word, ++scanned) {
        if (IsCodeAddress(*word)) addresses.push_back(*word);
    }
    return addresses;
}

}  // namespace

std::string FailedStepLine(HandlingStep step) {
    return std::string("  Handling: cut short by a fault while ") + HandlingStepName(step) + "\r\n";
}

std::string MarkedReport(const ReportText& report, HandlingStep failed) {
    std::string text = report.fullText;
    // When the full text does not start with the general part, the mark is appended at the end
    // instead.
    if (text.compare(0, report.generalPart.size(), report.generalPart) != 0) return text + FailedStepLine(failed);
    return text.insert(report.generalPart.size(), FailedStepLine(failed));
}

std::string MinimalReport(const ExceptionBeingHandled& exception, HandlingStep failed) {
    // The raise address wins; the received address is used only when no raise address was
    // recorded.
    const void* address = exception.record.RaiseAddress ? exception.record.RaiseAddress : exception.receivedAddress;
    std::string text = std::string(kReportTitle) + "\r\n\r\nException:\r\n----------\r\n";
    text += "  Class  : " + exception.thrown.reportTypeName + "\r\n";
    text += "  Message: " + exception.thrown.reportMessage + "\r\n";
    text += "  Address: " + Hex8(base::AddressValue(address)) + "\r\n";
    text += "  Module : " + ModuleFileName(address) + "\r\n";
    text += FailedStepLine(failed);
    text += "\r\nCall Stack Information:\r\n-----------------------\r\n";
    for (const uint32_t entry : RawCallStack(exception, address)) text += "  " + Hex8(entry) + "\r\n";
    return text;
}

void StoreAfterFault(const ExceptionBeingHandled& exception, HandlingStep failed) {
    try {
        // When a fault came before the exception's options were chosen, the runtime's options
        // decide whether a log is kept.
        const TFaultraModuleOptionsEx* options = exception.options ? exception.options.get() : RuntimeOptions();
        if (!options || !options->SaveLog()) return;
        // The composed report is used only when both the report object and its text exist.
        const std::string text = exception.report && !exception.reportText.empty()
                                     ? MarkedReport(*exception.report, failed)
                                     : MinimalReport(exception, failed);
        // A report that Save logged already is replaced by this text, so the log holds one entry
        // for the exception.
        if (exception.loggedReport.empty())
            StoreInLog(*options, text, exception.bugIdentifier, exception.duplicate);
        else
            ReplaceInLog(*options, exception.loggedReport, text);
    } catch (...) {
    }
}

}  // namespace faultra
