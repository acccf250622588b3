/*
 * Builds top-level windows centred on the desktop and routes their activation and closing to the
 * form's events. Closing the main form ends the program, while other forms are only hidden.
 * WM_ACTIVATE is filtered so that onActivate runs only when the form comes back from another
 * window of this program.
 */
#include "rtl/forms/Form.h"

#include "rtl/Application.h"

namespace rtl {
namespace {

constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT | WS_EX_WINDOWEDGE;

// Grows the client size by the caption and borders of the form's style. For example, a frame of
// 406 by 329 on a 1920 by 1080 screen sits at 757, 375.
Bounds CentredOnDesktop(int clientWidth, int clientHeight) {
    RECT r{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&r, kFormStyle, FALSE, kFormExStyle);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    return {(GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
            width, height};
}

bool IsWindowOfThisProgram(HWND window) {
    DWORD process = 0;
    // A null window, meaning another thread or nothing took over, counts as not ours.
    return window && GetWindowThreadProcessId(window, &process) && process == GetCurrentProcessId();
}

}  // namespace

Form::Form(std::string name, const WindowClass& windowClass, const FormStyle& style)
    : Control(nullptr, std::move(name), windowClass, kFormStyle, kFormExStyle,
              CentredOnDesktop(style.clientWidth, style.clientHeight), style.caption) {
    // Set after creation, so controls built later inherit this colour and font through their
    // parent.
    setColor(style.color);
    setFont(style.font);
}

void Form::show() {
    ShowWindow(handle(), SW_SHOWNORMAL);
    SetForegroundWindow(handle());
    UpdateWindow(handle());
}

void Form::close() {
    // The default is Free for the main form and Hide for others; onClose may change it, and None
    // cancels the close.
    CloseAction action = App().mainForm() == this ? CloseAction::Free : CloseAction::Hide;
    if (onClose) onClose(action);
    if (action == CloseAction::None) return;
    // For the main form any action but None ends the program; for other forms, Free hides the
    // window just as Hide does.
    if (App().mainForm() == this) {
        App().terminate();
    } else {
        ShowWindow(handle(), SW_HIDE);
    }
}

void Form::doCreate() {
    if (onCreate) onCreate();
}

void Form::beforeDestruction() {
    if (onDestroy) onDestroy();
}

LRESULT Form::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                // Only a window of this program taking over makes the return
                // here an activation; another program's does not.
                if (IsWindowOfThisProgram(reinterpret_cast<HWND>(lParam))) activeInProgram_ = false;
            } else if (!activeInProgram_) {
                activeInProgram_ = true;
                // Let the window take the focus before the handler runs.
                const LRESULT result = callDefault(message, wParam, lParam);
                if (onActivate) onActivate();
                return result;
            }
            break;
        case WM_CLOSE:
            close();
            // Returning without the default procedure keeps the window from being destroyed; the
            // window is only hidden, or the application is told to end.
            return 0;
        case WM_ERASEBKGND:
            fillBackground(reinterpret_cast<HDC>(wParam));
            return TRUE;
    }
    return Control::handleMessage(message, wParam, lParam);
}

}  // namespace rtl
