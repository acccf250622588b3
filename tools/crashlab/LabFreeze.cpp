#include "tools/crashlab/LabFreeze.h"

#include <windows.h>

#include <cstdio>

#include "tools/crashlab/LabReports.h"

namespace crashlab {
namespace {

constexpr DWORD kAnsweringMs = 1000;

unsigned freezeSeconds = 10;

// Handles the window's messages for a while, as an idle program does.
void AnswerMessages(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// The blocked loop's last step, and where it was when the first report
// came: a report made while the main thread is held (the watchdog suspends
// it) finds the loop where it was stopped.
volatile DWORD lastStep = 0;
volatile DWORD stepAtFirstReport = 0;

void NoteFirstReport() {
    if (!stepAtFirstReport) stepAtFirstReport = lastStep;
}

// What the report's call stack is to name: the routine that keeps the main
// thread from its messages.
__attribute__((noinline)) void BlockMessageLoop(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    stepAtFirstReport = 0;
    SetReportObserver(NoteFirstReport);
    for (DWORD now = start; now - start < milliseconds; now = GetTickCount()) {
        lastStep = now;
        Sleep(20);
    }
    SetReportObserver(nullptr);
    if (stepAtFirstReport)
        std::printf("the main thread was held %lu ms into the block\n",
                    static_cast<unsigned long>(stepAtFirstReport - start));
    std::printf("the main thread answers again after %lu ms\n", static_cast<unsigned long>(GetTickCount() - start));
    std::fflush(stdout);
}

}  // namespace

void SetFreezeSeconds(unsigned seconds) { freezeSeconds = seconds; }

void FreezeMainThread() {
    HWND window = CreateWindowExA(0, "STATIC", "FaultraLab freeze", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320, 120,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    AnswerMessages(kAnsweringMs);
    const unsigned reportsBefore = ReportsSoFar();
    std::printf("the main thread blocks its message loop for %u s\n", freezeSeconds);
    std::fflush(stdout);
    BlockMessageLoop(freezeSeconds * 1000);
    AnswerMessages(kAnsweringMs);
    std::printf("reports while blocked: %u\n", ReportsSoFar() - reportsBefore);
    std::fflush(stdout);
    DestroyWindow(window);
}

}  // namespace crashlab
