/*
 * Wraps the common progress-bar control with its range fixed at 0 to 100 on creation; position
 * reads and writes go straight to the control, with no clamping here.
 */
#include "rtl/forms/ProgressBar.h"

#include <commctrl.h>

namespace rtl {

ProgressBar::ProgressBar(Control* parent, std::string name, const Bounds& bounds)
    : Control(parent, std::move(name), {"TProgressBar", PROGRESS_CLASSA}, WS_VISIBLE, 0, bounds) {
    SendMessageA(handle(), PBM_SETRANGE32, 0, 100);
}

int ProgressBar::position() const { return static_cast<int>(SendMessageA(handle(), PBM_GETPOS, 0, 0)); }

void ProgressBar::setPosition(int position) { SendMessageA(handle(), PBM_SETPOS, position, 0); }

}  // namespace rtl
