#pragma once
#include <windows.h>

#include <string>

#include "crash/config/ExceptionBeingHandled.h"

namespace faultra {

// What every report dialog shares.

// The message the dialogs show: a filter's message when one gave it.
std::string ShownMessage(const ExceptionBeingHandled& exception);

// The user may choose to send: a channel is set, the log does not hold this
// error already, and the options offer the choice.
bool SendAvailable(const ExceptionBeingHandled& exception);

// The work area of the monitor of the window that is active now.
RECT ActiveWorkArea();

// Sizes the window and centres it on the work area of the monitor of the
// window that is active now.
void PlaceOnActiveMonitor(HWND window, int width, int height);

// A message that shows the user at work in a dialog: a click, a key, the
// wheel, a notification or command of a control (a mouse move is none).
// The auto-close count starts again with each.
bool IsUserActivity(UINT message);

// The Help button: the program's custom button handlers, which may ask to
// close the dialog.
bool CustomButtonAsksToClose(const ExceptionBeingHandled& exception);

}  // namespace faultra
