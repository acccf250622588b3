/*
 * Shows sending progress in a dialog with a status line and a bar from 0 to 100. In direct mode
 * the dialog is modeless on the caller's thread, which must pump messages around each update;
 * otherwise it is modal on a thread of its own. Window and caller share a heap Shared. The dialog
 * publishes its handle in `window` and sets `activated`, and the constructor waits for that.
 * Updates and Close reach the window only while `window` is set. A process-wide count goes up once
 * per window and down once, by whichever of cancel and destroy first takes the handle out of
 * `window`.
 */
#include "crash/dialogs/SendProgress.h"

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <memory>

#include "base/ModuleAddress.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/delivery/SendBudget.h"
#include "crash/dialogs/DialogFonts.h"
#include "crash/dialogs/DialogServices.h"

namespace faultra {
namespace {

enum Control { kStatus = 100, kBar = 101 };
enum Text { kCaption = 110, kMessageWord = 111 };
constexpr UINT kEndMessage = WM_USER + 1234;
// Sending never waits for ever on a window that is not activated.
constexpr DWORD kActivationWaitMs = 5000;

// Raised when a window finishes initialising, lowered when it is cancelled or destroyed.
std::atomic<int> openWindows{0};

}  // namespace

struct TSendProgressWindow::Shared {
    const TFaultraModuleOptionsEx& options;
    bool inFront;
    bool direct;
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> activated{false};
    DialogFonts* fonts = nullptr;
    // A window on the caller's thread keeps its fonts here.
    std::unique_ptr<DialogFonts> directFonts;
};

namespace {

void PlaceInCorner(HWND window) {
    RECT area{}, outer{};
    // SPI_GETWORKAREA gives the primary monitor's area without the taskbar, so the window lands in
    // its bottom-right corner.
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    GetWindowRect(window, &outer);
    SetWindowPos(window, nullptr, area.right - (outer.right - outer.left), area.bottom - (outer.bottom - outer.top), 0,
                 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Initialise(HWND dialog, TSendProgressWindow::Shared& shared) {
    const TFaultraModuleOptionsEx& options = shared.options;
    if (shared.inFront && !HasBit(options.DialogFlags(), OwnLook))
        SetWindowLongA(dialog, GWL_EXSTYLE, GetWindowLongA(dialog, GWL_EXSTYLE) & ~WS_EX_TOOLWINDOW);
    if (HasBit(options.DialogFlags(), TopMost)) SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowTextA(dialog, options.GetText(kCaption).c_str());
    SendDlgItemMessageA(dialog, kStatus, WM_SETFONT, reinterpret_cast<WPARAM>(shared.fonts->normal), FALSE);
    SetDlgItemTextA(dialog, kStatus, "");
    SendDlgItemMessageA(dialog, kBar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    if (shared.inFront) {
        RECT outer;
        GetWindowRect(dialog, &outer);
        PlaceOnActiveMonitor(dialog, outer.right - outer.left, outer.bottom - outer.top);
    } else {
        PlaceInCorner(dialog);
    }
    // The handle is published only once the window is set up, for the constructor's wait and the
    // updates.
    shared.window = dialog;
    ++openWindows;
}

void End(HWND dialog, const TSendProgressWindow::Shared& shared) {
    if (shared.direct)
        DestroyWindow(dialog);
    else
        EndDialog(dialog, 0);
}

INT_PTR CALLBACK SendProgressProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* shared = reinterpret_cast<TSendProgressWindow::Shared*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            Initialise(dialog, *reinterpret_cast<TSendProgressWindow::Shared*>(lParam));
            // TRUE lets the dialog manager put focus on the default control.
            return TRUE;
        case WM_ACTIVATE:
            // Any activation ends the constructor's wait.
            if (shared && LOWORD(wParam) != WA_INACTIVE) shared->activated = true;
            return FALSE;
        case WM_COMMAND:
            // Esc and the close box cancel the sending. The window counts as
            // closed at once: the channel's failure warning that follows must
            // not wait for a click in a message box.
            if (shared && LOWORD(wParam) == IDCANCEL) {
                // exchange makes this and WM_DESTROY lower the count only once between them.
                if (shared->window.exchange(nullptr)) --openWindows;
                CancelSending();
                End(dialog, *shared);
            }
            return TRUE;
        // Close sends this from another thread in modal mode, so the dialog is ended on its own
        // thread.
        case kEndMessage:
            if (shared) End(dialog, *shared);
            return TRUE;
        case WM_DESTROY:
            if (shared && shared->window.exchange(nullptr)) --openWindows;
            return FALSE;
        default:
            return FALSE;
    }
}

HMODULE DialogModule() { return base::ModuleContaining(reinterpret_cast<const void*>(&SendProgressProcedure)); }

// These fonts outlive the modal dialog, which ends before this thread returns.
DWORD WINAPI RunModal(void* parameter) {
    auto* shared = static_cast<TSendProgressWindow::Shared*>(parameter);
    DialogFonts fonts;
    shared->fonts = &fonts;
    DialogBoxParamA(DialogModule(), "QX_SERVER", nullptr, SendProgressProcedure, reinterpret_cast<LPARAM>(shared));
    return 0;
}

// Handles what is pending for the calling thread's windows, leaving a quit
// request where it is.
void PumpMessages() {
    MSG message;
    const auto handle = [&message] {
        try {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } catch (...) {
        }
    };
    // Two ranges, below and above WM_QUIT, leave a quit message queued for the caller's own loop.
    // Exceptions from a window's handler are swallowed so the sending goes on.
    while (PeekMessageA(&message, nullptr, 0, WM_QUIT - 1, PM_REMOVE) ||
           PeekMessageA(&message, nullptr, WM_QUIT + 1, 0xFFFFFFFF, PM_REMOVE))
        handle();
}

}  // namespace

TSendProgressWindow::TSendProgressWindow(const TFaultraModuleOptionsEx& options, bool inFront, bool direct)
    : shared_(new Shared{options, inFront, direct, nullptr, false, nullptr, nullptr}) {
    // The progress bar's class must be registered before the template holding the bar is created.
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    if (direct) {
        shared_->directFonts = std::make_unique<DialogFonts>();
        shared_->fonts = shared_->directFonts.get();
        if (HWND window = CreateDialogParamA(DialogModule(), "QX_SERVER", nullptr, SendProgressProcedure,
                                             reinterpret_cast<LPARAM>(shared_.get()))) {
            ShowWindow(window, SW_SHOW);
            SetForegroundWindow(window);
        }
    } else {
        // Created suspended so its priority is raised before it runs.
        thread_ = CreateThread(nullptr, 0, RunModal, shared_.get(), CREATE_SUSPENDED, nullptr);
        if (thread_) {
            SetThreadPriority(thread_, THREAD_PRIORITY_HIGHEST);
            ResumeThread(thread_);
        }
    }
    // Waits at most 100 steps of 50 ms for activation. Direct mode pumps meanwhile, since its
    // window lives on this thread, and stops if the window was never made. Threaded mode stops
    // once the thread has ended, which means the modal dialog already returned.
    for (DWORD waited = 0; !shared_->activated && waited < kActivationWaitMs; waited += 50) {
        if (direct) {
            if (!shared_->window) break;
            PumpMessages();
            Sleep(50);
        } else if (!thread_ || WaitForSingleObject(thread_, 50) == WAIT_OBJECT_0) {
            break;  // the window could not be made
        }
    }
}

TSendProgressWindow::~TSendProgressWindow() { Close(); }

void TSendProgressWindow::PumpIfDirect() const {
    if (shared_->direct) PumpMessages();
}

void TSendProgressWindow::SetStatus(const std::string& text) {
    // Pumping before and after lets a direct window take the new text and repaint.
    PumpIfDirect();
    if (HWND window = shared_->window) SetDlgItemTextA(window, kStatus, text.c_str());
    PumpIfDirect();
}

void TSendProgressWindow::SetRecipientStatus(const std::string& text) {
    char prefix[128];
    // For recipient 2 of 3 the text is preceded by the message word and "2/3: ".
    std::snprintf(prefix, sizeof prefix, "%s %u/%u: ", shared_->options.GetText(kMessageWord).c_str(),
                  static_cast<unsigned>(number_), static_cast<unsigned>(total_));
    SetStatus(prefix + text);
}

void TSendProgressWindow::SetRecipient(size_t number, size_t total) {
    number_ = number;
    total_ = total;
    progress_ = 0;
    if (HWND window = shared_->window) SendDlgItemMessageA(window, kBar, PBM_SETPOS, 0, 0);
}

void TSendProgressWindow::SetProgress(int percent) {
    // The bar never moves back within one recipient; SetRecipient puts it back to 0.
    if (percent < progress_) return;
    progress_ = percent;
    PumpIfDirect();
    if (HWND window = shared_->window) SendDlgItemMessageA(window, kBar, PBM_SETPOS, percent, 0);
    PumpIfDirect();
}

void TSendProgressWindow::Close() {
    // SendMessageA returns only after the dialog thread has handled the end message.
    if (HWND window = shared_->window) {
        if (shared_->direct)
            DestroyWindow(window);
        else
            SendMessageA(window, kEndMessage, 0, 0);
    }
    if (thread_) {
        // Joining keeps Shared alive until the dialog thread is done with it.
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
}

// True while any progress window of this process is counted open.
bool SendProgressWindowOpen() { return openWindows > 0; }

}  // namespace faultra
