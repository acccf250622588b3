/*
 * Reads the detailed dialog's size, position and show state from the Coordinates section of the
 * settings file, and writes them back. Missing values fall back to the struct's defaults and to a
 * place centred on the work area.
 */
#include "crash/dialogs/DialogGeometry.h"

#include <string>

#include "crash/dialogs/DialogSettings.h"

namespace faultra {
namespace {

constexpr const char* kSection = "Coordinates";

int SavedNumber(const char* key, int fallback) { return ReadDialogNumber(kSection, key, fallback); }

}  // namespace

DialogGeometry ReadDialogGeometry(const RECT& area, int bottomArea) {
    DialogGeometry g;
    const int areaWidth = area.right - area.left;
    const int areaHeight = area.bottom - area.top;
    g.width = SavedNumber("Width", g.width);
    g.height = SavedNumber("Height", g.height);
    // A missing position is centred, and the top also allows for bottomArea: area height 1040,
    // height 468 and bottomArea 40 give a top (1040 - 468 - 40) / 2 = 266 below the area's top.
    g.left = SavedNumber("Left", area.left + (areaWidth - g.width) / 2);
    g.top = SavedNumber("Top", area.top + (areaHeight - g.height - bottomArea) / 2);
    g.showState = SavedNumber("WindowsState", 1);
    // A rectangle past any side of the area keeps its saved size but is centred again, this time
    // without bottomArea.
    if (g.top < area.top || g.top + g.height > area.bottom || g.left < area.left || g.left + g.width > area.right) {
        g.left = area.left + (areaWidth - g.width) / 2;
        g.top = area.top + (areaHeight - g.height) / 2;
    }
    return g;
}

void SaveDialogGeometry(const DialogGeometry& g) {
    // A maximised or minimised window's rectangle is not its normal one, so only state 1
    // overwrites the saved size and place.
    if (g.showState == 1) {
        WriteDialogSetting(kSection, "Width", std::to_string(g.width));
        WriteDialogSetting(kSection, "Height", std::to_string(g.height));
        WriteDialogSetting(kSection, "Left", std::to_string(g.left));
        WriteDialogSetting(kSection, "Top", std::to_string(g.top));
    }
    WriteDialogSetting(kSection, "WindowsState", std::to_string(g.showState));
}

}  // namespace faultra
