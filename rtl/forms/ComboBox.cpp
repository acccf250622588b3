/*
 * Wraps the system drop-down list as a control. Items and the selection live in the window itself
 * and are read and changed through combo-box messages. Selection changes made by the user reach
 * onChange through the parent's reflection of WM_COMMAND into commandNotification.
 */
#include "rtl/forms/ComboBox.h"

namespace rtl {
namespace {

// Height of the open list; the closed box takes the height of its font.
constexpr int kDropDownHeight = 200;

}  // namespace

// The height given at creation is that of the open list; the closed box sizes itself to its font.
ComboBox::ComboBox(Control* parent, std::string name, int left, int top, int width)
    : Control(parent, std::move(name), {"TComboBox", "COMBOBOX"},
              WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, {left, top, width, kDropDownHeight}) {
    setColor(clWindow);
}

void ComboBox::clear() { SendMessageA(handle(), CB_RESETCONTENT, 0, 0); }

void ComboBox::add(const std::string& item) {
    SendMessageA(handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

int ComboBox::count() const { return static_cast<int>(SendMessageA(handle(), CB_GETCOUNT, 0, 0)); }

std::string ComboBox::item(int index) const {
    // An index out of range gives CB_ERR, which is turned into an empty string.
    const LRESULT length = SendMessageA(handle(), CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR) return {};
    // One extra byte for the terminating null the control writes; the string is trimmed back to
    // the text length afterwards.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(handle(), CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

int ComboBox::itemIndex() const { return static_cast<int>(SendMessageA(handle(), CB_GETCURSEL, 0, 0)); }

// Passing -1 clears the selection; this call does not raise CBN_SELCHANGE, so onChange does not
// run.
void ComboBox::setItemIndex(int index) { SendMessageA(handle(), CB_SETCURSEL, index, 0); }

void ComboBox::commandNotification(WORD code) {
    if (code == CBN_SELCHANGE && onChange) onChange();
}

}  // namespace rtl
