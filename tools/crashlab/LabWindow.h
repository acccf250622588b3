#pragma once

namespace crashlab {

// The lab's window: one button per kind; a click raises that kind on the
// main thread, inside the button's click handler.
void ShowLabWindow();

}  // namespace crashlab
