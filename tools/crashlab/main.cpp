// FaultraLab: a small program that carries the crash runtime, for people
// trying the runtime and for checks from outside (see README.md).
#include <windows.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "crash/capture/StartUpFacts.h"
#include "crash/capture/delivery/Outbox.h"
#include "crash/capture/delivery/OutboxSending.h"
#include "crash/capture/handling/EndActions.h"
#include "crash/capture/lifecycle/RuntimeLifecycle.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/delivery/SendBudget.h"
#include "crash/delivery/SmtpDelivery.h"
#include "crash/hook/HookingLayer.h"
#include "crash/leaks/LeaksUnit.h"
#include "rtl/Exceptions.h"
#include "rtl/ProcessorExceptions.h"
#include "rtl/UnitTable.h"
#include "rtl/forms/GraphicsUnit.h"
#include "tools/crashlab/LabCommand.h"
#include "tools/crashlab/LabOptionsFile.h"
#include "tools/crashlab/LabReports.h"
#include "tools/crashlab/LabRun.h"
#include "tools/crashlab/LabWindow.h"
#include "tools/crashlab/LabXmlCopy.h"

namespace {

// Exit codes: 1 when an exception escapes the run, 2 for a bad command line or a failed file step,
// 0 otherwise.
constexpr int kEndedByException = 1;
constexpr int kUsageError = 2;

// Unlike the lab's shared unit list, this one puts the leaks unit first, ahead of every other
// unit.
const rtl::Unit kLabUnits[] = {
    faultra::kLeaksUnit, rtl::kProcessorExceptionsUnit, rtl::kGraphicsUnit, faultra::kHookUnit,
    faultra::kCoreUnit,  faultra::kRuntimeUnit,
};

std::string CurrentFolder() {
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof folder, folder);
    return folder;
}

// Runs a step that works on a file the user named; false, with the reason
// on standard error, when it fails.
bool WithFile(const std::string& file, const std::function<void(const std::string&)>& step) {
    try {
        // Only std::exception is caught here; anything else reaches the catch around RunWithUnits
        // and ends the lab with code 1.
        step(file);
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FaultraLab: %s: %s\n", file.c_str(), e.what());
        return false;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    crashlab::LabCommand command;
    std::string error;
    // __argv + 1 skips the program name. A parse error goes to standard error before any unit
    // starts.
    if (!crashlab::ParseLabCommand(std::vector<std::string>(__argv + 1, __argv + __argc), command, error)) {
        std::fprintf(stderr, "FaultraLab: %s\n", error.c_str());
        return kUsageError;
    }
    if (command.help) {
        std::printf("%s", crashlab::LabHelp().c_str());
        return 0;
    }
    // The line is flushed before the units start, so it is out even if start-up ends the process.
    std::printf("started: %s in %s\n", GetCommandLineA(), CurrentFolder().c_str());
    std::fflush(stdout);
    int status = 0;
    try {
        // status is set inside the lambda and returned after RunWithUnits returns.
        rtl::RunWithUnits(kLabUnits, [&] {
            if (faultra::RestartedByRuntime()) std::printf("restarted by the crash runtime\n");
            if (command.restartGuardSeconds) faultra::SetRestartGuardSeconds(*command.restartGuardSeconds);
            if (command.serverModePort)
                faultra::InstalledSmtpSettings().serverModePort = static_cast<int>(*command.serverModePort);
            // The handlers go in before the options file is read and before anything is raised, so
            // every report of this run is announced.
            crashlab::AnnounceReports(command.faultyEvent, command.sendRetries, command.webFields);
            // A failing options file stops the run with code 2 before any kind is raised; the
            // return leaves only the lambda.
            if (!command.optionsFile.empty() && !WithFile(command.optionsFile, crashlab::ApplyOptionsFile)) {
                status = kUsageError;
                return;
            }
            // These settings come after the options file, so the command line wins over the file
            // for dialog kind, send budget and outbox cap.
            if (command.dialogKind) crashlab::ApplyDialogKind(*command.dialogKind);
            // Seconds become milliseconds here, so 5 becomes 5000.
            if (command.sendBudgetSeconds) faultra::SetSendBudgetMs(*command.sendBudgetSeconds * 1000);
            if (command.outboxCapBytes) faultra::SetOutboxCapBytes(*command.outboxCapBytes);
            // Whatever the lab runs, what earlier runs could not send goes now;
            // the runtime's shut-down waits for it.
            if (faultra::TFaultraModuleOptionsEx* options = faultra::RuntimeOptions())
                faultra::StartSendingOutbox(*options);
            // An XML copy request takes precedence over a kind; with neither, the lab window runs
            // until it is closed.
            if (!command.xmlCopyFile.empty()) {
                if (!WithFile(command.xmlCopyFile, crashlab::WriteLogXmlCopy)) status = kUsageError;
            } else if (command.kind) {
                crashlab::RunLabKind(command);
            } else {
                crashlab::ShowLabWindow();
            }
        });
    } catch (...) {
        // Reached when an exception leaves RunWithUnits, for example one raised by a kind on the
        // main thread without the lab's catch.
        std::printf("the exception ended the lab: %s\n", rtl::ExceptionMessage(std::current_exception()).c_str());
        std::fflush(stdout);
        return kEndedByException;
    }
    return status;
}
