/*
 * Builds the exception items that need only an address or the operating system's record. It gives
 * the address in hexadecimal, and the file name, description and version of the module that holds
 * it. For a readable access violation record, the message is rebuilt as "Access violation at
 * address X in module 'm'. Read of address Y", naming the faulting module when one holds the
 * address.
 */
#include "crash/report/system/ExceptionFacts.h"

#include <cstdio>

#include "base/MemoryAccess.h"
#include "base/PathPieces.h"
#include "base/PlainText.h"
#include "crash/debuginfo/modules/FileFacts.h"
#include "crash/report/text/AddressText.h"

namespace faultra {
namespace {

std::string ModulePathOf(uint32_t address) {
    HMODULE module = nullptr;
    // FROM_ADDRESS finds the module containing the 32-bit address, and the reference count is left
    // unchanged. The result is empty when no module holds it.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(address)), &module)) {
        return {};
    }
    char path[MAX_PATH] = "";
    GetModuleFileNameA(module, path, sizeof path);
    return path;
}

// The module whose image holds the address: the allocation base of its
// committed region.
std::string FaultingModuleName(const void* address, bool longName) {
    MEMORY_BASIC_INFORMATION region{};
    // Only committed memory is looked at; the region's allocation base is passed to
    // GetModuleFileNameA as the module handle.
    if (!VirtualQuery(address, &region, sizeof region) || region.State != MEM_COMMIT) return {};
    char path[MAX_PATH] = "";
    if (!GetModuleFileNameA(static_cast<HMODULE>(region.AllocationBase), path, sizeof path)) return {};
    std::string name = path;
    if (longName) {
        char full[MAX_PATH] = "";
        if (GetLongPathNameA(path, full, sizeof full)) name = full;
    }
    return base::FileNameOf(name);
}

std::string AccessViolationText(const EXCEPTION_RECORD& record, bool longName) {
    const std::string module = FaultingModuleName(record.ExceptionAddress, longName);
    // An access violation's first parameter is 0 for a read; any other value is reported as
    // "Write".
    const char* action = record.ExceptionInformation[0] == 0 ? "Read" : "Write";
    // Both addresses are cut to 32 bits to fit the %08X format.
    const auto faulting = static_cast<unsigned>(reinterpret_cast<uintptr_t>(record.ExceptionAddress));
    const auto target = static_cast<unsigned>(record.ExceptionInformation[1]);
    char text[512];
    if (module.empty()) {
        std::snprintf(text, sizeof text, "Access violation at address %08X. %s of address %08X", faulting, action,
                      target);
    } else {
        std::snprintf(text, sizeof text, "Access violation at address %08X in module '%s'. %s of address %08X",
                      faulting, module.c_str(), action, target);
    }
    return text;
}

}  // namespace

std::string AddressText(uint32_t address) { return address == 0 ? std::string() : AddressHex(address); }

std::string ModuleNameOfAddress(uint32_t address) {
    const std::string path = ModulePathOf(address);
    if (path.empty()) return {};
    const std::string description = base::Trimmed(ReadModuleFileFacts(path).description);
    return base::FileNameOf(path) + (description.empty() ? "" : " - (" + description + ")");
}

std::string ModuleVersionOfAddress(uint32_t address) {
    const std::string path = ModulePathOf(address);
    return path.empty() ? std::string() : ReadModuleFileFacts(path).version;
}

std::string ExceptionMessage(const std::string& objectMessage, const EXCEPTION_RECORD* record) {
    std::string message = objectMessage;
    // The record is checked for readability before its fields are touched. Two parameters are
    // needed, for the action and for the target address.
    if (record && base::IsReadable(record, sizeof *record) && record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION &&
        record->NumberParameters >= 2) {
        message = AccessViolationText(*record, false);
        // If the text with the short module name equals the object's own message, the form with
        // the long file name is used instead.
        if (message == objectMessage) message = AccessViolationText(*record, true);
    }
    // A message already ending in "." is kept as is; "Boom" becomes "Boom." and an empty message
    // becomes ".".
    if (message.empty() || message.back() != '.') message += ".";
    return message;
}

}  // namespace faultra
