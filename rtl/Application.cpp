/*
 * Application singleton: initialize sets up the common controls and a default title, run shows the
 * main form and pumps messages until terminate or WM_QUIT, then destroys the owned components in
 * reverse order of creation. Exceptions reach HandleException, which passes them to onException or
 * to a message box.
 */
#include "rtl/Application.h"

#include <commctrl.h>

#include "rtl/Exceptions.h"
#include "rtl/forms/MessageBox.h"

namespace rtl {
namespace {

std::string ModuleBaseName() {
    std::string name = App().exeName();
    // Strips the directory and extension, so C:\app\Tool.exe gives Tool; with no dot, npos keeps
    // the whole name.
    name = name.substr(name.find_last_of("\\/") + 1);
    return name.substr(0, name.find_last_of('.'));
}

}  // namespace

Application& App() {
    // Built on the first call, which is also the first use by ModuleBaseName and HandleException.
    static Application application;
    return application;
}

std::string Application::exeName() const {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A full buffer may hold a truncated path, so that case gives an empty name.
    return std::string(path, length < sizeof path ? length : 0);
}

void HandleException(Component* sender) { App().HandleException(sender); }

void Application::initialize() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    if (title_.empty()) title_ = ModuleBaseName();
}

void Application::run() {
    // A program that ended before its loop does not show its window again.
    if (mainForm_ && !terminated_) mainForm_->show();
    MSG message;
    while (!terminated_ && GetMessageA(&message, nullptr, 0, 0) > 0) handleMessage(message);
    // Set so that calls after run see the program as ended and terminate posts nothing.
    terminated_ = true;
    destroyComponents();
}

void Application::processMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        // The WM_QUIT taken here is not posted again, so terminated_ is what stops run's loop.
        if (message.message == WM_QUIT) {
            terminated_ = true;
            break;
        }
        handleMessage(message);
    }
}

bool Application::handleMessage(MSG& message) {
    // Keyboard navigation (Tab, arrows) inside the active form.
    HWND active = GetActiveWindow();
    // Only windows of this library get dialog navigation; a message IsDialogMessageA handled must
    // not be dispatched a second time.
    if (active && Control::FromHandle(active) && IsDialogMessageA(active, &message)) return true;
    TranslateMessage(&message);
    DispatchMessageA(&message);
    return true;
}

void Application::terminate() {
    if (terminated_) return;
    terminated_ = true;
    PostQuitMessage(0);
}

void Application::destroyComponents() {
    while (!components_.empty()) {
        // Taken out of the list before its beforeDestruction runs, and mainForm_ cleared so it
        // does not dangle; the unique_ptr deletes the component at the end of each pass.
        std::unique_ptr<Component> component = std::move(components_.back());
        components_.pop_back();
        if (component.get() == mainForm_) mainForm_ = nullptr;
        try {
            component->beforeDestruction();
        } catch (...) {
            // An exception from one component does not stop the rest from being destroyed.
            HandleException(component.get());
        }
    }
}

void Application::HandleException(Component* sender) {
    std::exception_ptr error = std::current_exception();
    if (onException) {
        onException(sender, error);
        return;
    }
    ShowException(error);
}

void Application::ShowException(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (...) {
    }
    std::string text = ExceptionMessage(error);
    // Adds a period unless the text ends in a character at or below '.': Disk full becomes Disk
    // full., while Done. and Stop! stay as they are.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    ShowMessageBox(text, title_, MB_OK | MB_ICONSTOP);
}

}  // namespace rtl
