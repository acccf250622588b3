#pragma once
#include <functional>

#include "rtl/forms/Control.h"

namespace rtl {

enum class CloseAction { None, Hide, Free };

struct FormStyle {
    std::string caption;
    int clientWidth = 0;
    int clientHeight = 0;
    Color color = clBtnFace;
    Font font;
};

// A top-level window: fixed single border, system menu and minimise box,
// centred on the desktop, created hidden.
class Form : public Control {
public:
    Form(std::string name, const WindowClass& windowClass, const FormStyle& style);

    std::function<void()> onCreate;
    // Each time the window becomes the program's active window: the first
    // time when first shown, then on coming back from another window of the
    // program (a message box, a dialog). Coming back from another program is
    // not an activation of the form.
    std::function<void()> onActivate;
    std::function<void(CloseAction&)> onClose;
    std::function<void()> onDestroy;

    void show();
    // Closes as the close box does: asks onClose, then ends the program when
    // this is the main form, or hides the window.
    void close();

    // Run by the application right after construction.
    void doCreate();
    void beforeDestruction() override;

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The window is the one the program had active last, even while another
    // program is in front.
    bool activeInProgram_ = false;
};

}  // namespace rtl
