#pragma once
#include <windows.h>

namespace faultra {

// Where the detailed dialog stood when it was last closed, kept in the
// settings file: outer width, height without the check-box area, left,
// top and show state (1 normal, 3 maximised, 6 minimised).
struct DialogGeometry {
    int width = 745;
    int height = 468;
    int left = 0;
    int top = 0;
    int showState = 1;
};

// The saved geometry; a position missing, or leaving the work area, is
// centred on it.
DialogGeometry ReadDialogGeometry(const RECT& workArea, int bottomArea);

// Writes size and position only for a dialog shown normally, the show
// state always.
void SaveDialogGeometry(const DialogGeometry& geometry);

}  // namespace faultra
