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
    // Each time the window becomes active, the first time when first shown.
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
};

}  // namespace rtl
