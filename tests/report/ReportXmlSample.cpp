// Builds a complete report of this process (every section on, a call stack
// taken here, the real module and process lists), stores it in a log twice
// over the duplicate rule, and writes the log's XML copy, for
// check-report-xml.sh.
// Usage: ReportXmlSample FOLDER
#include <windows.h>

#include <cstdio>
#include <string>

#include "crash/config/DuplicateErrors.h"
#include "crash/config/LogFile.h"
#include "crash/debuginfo/lookup/ResolveAddress.h"
#include "crash/debuginfo/modules/ModulesList.h"
#include "crash/report/system/GeneralFacts.h"
#include "crash/report/system/ProcessesList.h"
#include "crash/report/text/ReportText.h"

namespace {

// Returns its caller's return address, which is the instruction after the call in BuildReport.
__attribute__((noinline)) uint32_t HereAddress() {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
}

// Kept out of line so the raise address and the captured registers belong to this function's own
// frame.
__attribute__((noinline)) std::string BuildReport(const faultra::TFaultraModuleOptions& options) {
    faultra::ExceptionContext context;
    GetLocalTime(&context.programStart);
    GetLocalTime(&context.exceptionTime);
    context.raiseAddress = HereAddress();
    context.typeName = "EAccessViolation";
    context.message = "Access violation: sample.";
    context.exceptionId = "5A5A";

    faultra::TFaultraStackList stack;
    // The stack list holds just the entry resolved for the raise address on this thread.
    stack.append(faultra::ResolveAddress(context.raiseAddress, GetCurrentThreadId(), true, true));
    faultra::TFaultraModulesList modules;
    modules.RefreshModules();
    faultra::TFaultraProcessesList processes;
    processes.RefreshProcesses();

    CONTEXT registers{};
    registers.ContextFlags = CONTEXT_FULL;
    // Registers are captured here, and their Esp becomes the start of the stack walk.
    RtlCaptureContext(&registers);

    faultra::ReportInputs inputs;
    inputs.general = faultra::GatherGeneralValues(context);
    inputs.stack = &stack;
    // 0x1F sets bits 0 to 4, so entries of kinds 0 to 4 are shown.
    inputs.shownKinds = 0x1F;
    // Every thread counts as registered with the current thread's priority, and only this thread
    // is marked as the main one.
    inputs.threadFacts = [](uint32_t id) {
        faultra::ThreadFacts facts;
        facts.registered = true;
        facts.priority = GetThreadPriority(GetCurrentThread());
        facts.mainThread = id == GetCurrentThreadId();
        return facts;
    };
    inputs.modules = &modules;
    inputs.processes = &processes;
    inputs.raiseAddress = context.raiseAddress;
    inputs.context = &registers;
    inputs.walkStart = registers.Esp;
    inputs.names.resolve = faultra::ResolveAddressForDisplay;
    faultra::ReportText report = faultra::BuildReportText(inputs, options);
    faultra::InsertReportGroup(report, "Custom Information", {{"Loja", "12"}});
    return report.fullText;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ReportXmlSample FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // CreateDirectoryA fails on an existing folder, which is ignored. Deleting the log makes the
    // first pass store into an empty log.
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string log = folder + "\\report.qxf";
    DeleteFileA(log.c_str());

    faultra::TFaultraModuleOptions options("ReportXmlSample.exe");
    // Adds duplicate skipping to the default log flags.
    options.SetLogFlags(static_cast<uint8_t>(options.LogFlags() | (1 << faultra::SkipDuplicates)));
    const std::string report = BuildReport(options);
    // Both passes use exception id 5A5A, so the second pass meets the duplicate check with the
    // report stored by the first.
    for (int time = 0; time < 2; ++time) {
        faultra::TLogFile file(log, false);
        if (faultra::IsDuplicateError(file, "5A5A", true, options)) continue;
        file.AddReport(report, static_cast<int>(options.LogCapacity()));
        file.Flush();
    }
    faultra::TLogFile file(log, true);
    file.SaveXmlCopy(folder + "\\report.xml");
    std::FILE* text = std::fopen((folder + "\\report.txt").c_str(), "wb");
    if (!text) return 1;
    std::fwrite(report.data(), 1, report.size(), text);
    // Exit code 2 means bad usage, 1 means the text copy could not be opened or closed, and 0
    // means success.
    return std::fclose(text) == 0 ? 0 : 1;
}
