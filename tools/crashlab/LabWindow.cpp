/*
 * Builds and runs the lab's main form, with one button per kind stacked top to bottom. Each
 * button's click handler is that kind's raise routine itself, so a click raises the kind inside
 * the form's message handling on the main thread.
 */
#include "tools/crashlab/LabWindow.h"

#include <string>

#include "rtl/Application.h"
#include "rtl/forms/Button.h"
#include "rtl/forms/Form.h"
#include "tools/crashlab/LabKinds.h"

namespace crashlab {
namespace {

constexpr int kMargin = 10;
constexpr int kButtonWidth = 300;
constexpr int kButtonHeight = 25;

const rtl::WindowClass kLabFormClass{"TFaultraLabForm", nullptr};

rtl::FormStyle LabFormStyle() {
    rtl::FormStyle style;
    style.caption = "FaultraLab";
    style.clientWidth = kButtonWidth + 2 * kMargin;
    // The 18 kinds of the table give a height of 18 * (25 + 5) + 20 = 560 and a width of 300 + 20
    // = 320.
    style.clientHeight = static_cast<int>(LabKinds().size()) * (kButtonHeight + kMargin / 2) + 2 * kMargin;
    return style;
}

class TLabForm : public rtl::Form {
public:
    TLabForm() : rtl::Form("LabForm", kLabFormClass, LabFormStyle()) {
        int top = kMargin;
        for (const LabKind& kind : LabKinds()) {
            auto* button = new rtl::Button(this, std::string(kind.name) + "Button",
                                           std::string(kind.name) + " - " + kind.description,
                                           {kMargin, top, kButtonWidth, kButtonHeight});
            button->onClick = kind.raise;
            top += kButtonHeight + kMargin / 2;
        }
    }
};

TLabForm* labForm = nullptr;

}  // namespace

void ShowLabWindow() {
    // ShowLabWindow returns only when run returns.
    rtl::App().createForm(labForm);
    rtl::App().run();
}

}  // namespace crashlab
