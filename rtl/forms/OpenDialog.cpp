/*
 * Turns the stored filter into the dialog's null-separated form and seeds the file buffer with the
 * last chosen name. The new name is kept only when the user confirms; a cancel leaves fileName_
 * unchanged.
 */
#include "rtl/forms/OpenDialog.h"

#include <windows.h>
#include <commdlg.h>

#include <vector>

namespace rtl {
namespace {

// A hook procedure is what selects the old-style dialog; it does nothing else.
UINT_PTR CALLBACK OldStyleHook(HWND, UINT, WPARAM, LPARAM) { return 0; }

}  // namespace

bool OpenDialog::execute() {
    std::string filter = filter_;
    for (char& c : filter)
        if (c == '|') c = '\0';
    // The list must end in an empty string; the two extra nulls end it even when the filter is
    // empty or has no trailing pattern.
    filter.append(2, '\0');

    std::vector<char> file(MAX_PATH * 4, '\0');
    // copy writes no terminator, so the zero-filled buffer supplies it, and a longer name is cut
    // at size - 1 characters.
    fileName_.copy(file.data(), file.size() - 1);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetActiveWindow();
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.Flags = OFN_READONLY | OFN_HIDEREADONLY | OFN_ENABLEHOOK;
    ofn.lpfnHook = OldStyleHook;
    if (!GetOpenFileNameA(&ofn)) return false;
    fileName_ = file.data();
    return true;
}

}  // namespace rtl
