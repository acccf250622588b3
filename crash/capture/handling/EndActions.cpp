/*
 * Keeps the end-of-handling request and carries it out. RequestEndAction sets terminateRequested
 * in the handling history and stores the action in the options in force; CarryOutEndAction later
 * reads that action back, restarts the program first when asked and the restart guard allows, then
 * terminates the process. NoteRestartMark must run at start-up, because it records the start time
 * and the environment mark that the guard compares against.
 */
#include "crash/capture/handling/EndActions.h"

#include <windows.h>

#include <cstdio>

#include "crash/capture/RuntimeState.h"
#include "crash/capture/StartUpFacts.h"
#include "crash/capture/delivery/OutboxSending.h"
#include "crash/capture/handling/HandlingHistory.h"
#include "crash/config/ExceptionRecord.h"
#include "crash/config/ModuleOptionsEx.h"

namespace faultra {
namespace {

// Set in the environment of a program the runtime restarts.
constexpr const char* kRestartMark = "_FaultraRestarted";
constexpr DWORD kNewProcessGroupNormalPriority = CREATE_NEW_PROCESS_GROUP | NORMAL_PRIORITY_CLASS;

uint32_t guardSeconds = 60;
bool restartedByRuntime = false;
ULONGLONG startTicks = 0;

// The options of the exception being handled win over the runtime's own; the result is null when
// neither exists.
TFaultraModuleOptionsEx* OptionsInForce() {
    if (const TFaultraExceptionRecord* current = CurrentExceptionRecord())
        if (current->ActiveOptions) return current->ActiveOptions;
    return RuntimeOptions();
}

void Restart() {
    // Set before CreateProcess, whose null environment argument gives the child a copy of this
    // environment, so NoteRestartMark in the child finds the mark.
    SetEnvironmentVariableA(kRestartMark, "1");
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    PROCESS_INFORMATION process{};
    std::string commandLine = GetCommandLineA();
    const std::string& folder = StartUpFacts().startDirectory;
    // Handles are inherited and the same start-up information is passed; the returned process and
    // thread handles are closed at once because nothing here waits for the child.
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, kNewProcessGroupNormalPriority, nullptr,
                       folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

}  // namespace

void RequestEndAction(EndAction action) {
    if (!Runtime().active || action == EndAction::None) return;
    History().terminateRequested = true;
    if (TFaultraModuleOptionsEx* options = OptionsInForce())
        options->SetTerminateButtonAction(static_cast<uint8_t>(action));
}

void SetRestartGuardSeconds(uint32_t seconds) { guardSeconds = seconds; }
uint32_t RestartGuardSeconds() { return guardSeconds; }

void NoteRestartMark() {
    startTicks = GetTickCount64();
    char value[8] = "";
    // A value too long for the buffer still makes the call return a non-zero size, so any set
    // value counts as the mark.
    restartedByRuntime = GetEnvironmentVariableA(kRestartMark, value, sizeof value) > 0;
    SetEnvironmentVariableA(kRestartMark, nullptr);
}

bool RestartedByRuntime() { return restartedByRuntime; }

std::string RestartRefusal() {
    if (!restartedByRuntime) return {};
    // Example: a start at tick 5000 and a failure at tick 47500 give 42 seconds, under the default
    // 60, so the restart is refused.
    const ULONGLONG seconds = (GetTickCount64() - startTicks) / 1000;
    if (seconds >= guardSeconds) return {};
    return "The program failed again " + std::to_string(seconds) +
           " seconds after the error handler restarted it: it ends instead of restarting again.";
}

void CarryOutEndAction() {
    if (!History().terminateRequested) return;
    const TFaultraModuleOptionsEx* options = OptionsInForce();
    if (options && options->TerminateButtonAction() == static_cast<uint8_t>(EndAction::Restart)) {
        const std::string refusal = RestartRefusal();
        if (refusal.empty()) {
            Restart();
        } else {
            OutputDebugStringA(refusal.c_str());
            std::fprintf(stderr, "%s\n", refusal.c_str());
        }
    }
    // Background sends and buffered C streams are finished first, since TerminateProcess stops
    // every thread and skips all clean-up.
    WaitForOutboxSending();
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), 1);
}

}  // namespace faultra
