#include "crash/dialogs/DialogTimers.h"

namespace faultra {
namespace {

enum Timer { kPaintCheck = 1, kAutoClose = 2 };

}  // namespace

void TDialogTimers::Start(HWND dialog, uint32_t autoCloseSeconds) {
    dialog_ = dialog;
    autoCloseSeconds_ = autoCloseSeconds;
    SetTimer(dialog, kPaintCheck, 1, nullptr);
    if (autoCloseSeconds > 0) SetTimer(dialog, kAutoClose, 1000, nullptr);
}

void TDialogTimers::Stop() {
    if (!dialog_) return;
    KillTimer(dialog_, kPaintCheck);
    KillTimer(dialog_, kAutoClose);
}

TDialogTimers::Tick TDialogTimers::OnTimer(WPARAM id) {
    if (id == kPaintCheck) {
        KillTimer(dialog_, kPaintCheck);
        // The timer may come before a paint that is due: a dialog that can
        // be seen paints now.
        if (!painted_) UpdateWindow(dialog_);
        return painted_ ? Tick::Nothing : Tick::NeverPainted;
    }
    if (id == kAutoClose && ++idleSeconds_ >= autoCloseSeconds_) {
        autoClosing_ = true;
        SendMessageA(dialog_, WM_CLOSE, 0, 0);
        return Tick::AutoClose;
    }
    return Tick::Nothing;
}

}  // namespace faultra
