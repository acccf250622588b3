#pragma once
#include <windows.h>

#include <cstdint>

namespace faultra {

// What every report dialog times: the paint check (a dialog that gets no
// paint request by its first tick cannot be seen, and ends at once, so that
// a process without a desktop never waits for it) and the auto-close count
// (seconds without a sign of the user).
class TDialogTimers {
public:
    enum class Tick { Nothing, NeverPainted, AutoClose };

    // At the end of the dialog's initialisation; no auto close for 0.
    void Start(HWND dialog, uint32_t autoCloseSeconds);
    void Stop();

    void NotePaint() { painted_ = true; }
    void NoteActivity() { idleSeconds_ = 0; }
    bool painted() const { return painted_; }
    // The dialog is being closed by the count, not by the user.
    bool autoClosing() const { return autoClosing_; }

    // WM_TIMER: an auto close is sent as WM_CLOSE; the dialog ends itself
    // when it never painted.
    Tick OnTimer(WPARAM id);

private:
    HWND dialog_ = nullptr;
    uint32_t autoCloseSeconds_ = 0;
    uint32_t idleSeconds_ = 0;
    bool painted_ = false;
    bool autoClosing_ = false;
};

}  // namespace faultra
