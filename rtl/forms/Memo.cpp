#include "rtl/forms/Memo.h"

namespace rtl {

Memo::Memo(Control* parent, std::string name, const Bounds& bounds)
    : Control(parent, std::move(name), {"TMemo", "EDIT"},
              WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0, bounds) {
    setColor(clWindow);
    // The default limit (about 30,000 characters under Wine, 32,767 on
    // Windows) would drop the last lines of a long log; 0 asks for the
    // largest the system allows.
    SendMessageA(handle(), EM_SETLIMITTEXT, 0, 0);
}

void Memo::clear() { setText({}); }

void Memo::addLine(const std::string& line) {
    const std::string appended = line + "\r\n";
    const LRESULT end = GetWindowTextLengthA(handle());
    SendMessageA(handle(), EM_SETSEL, end, end);
    SendMessageA(handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(appended.c_str()));
    SendMessageA(handle(), EM_SCROLLCARET, 0, 0);
}

}  // namespace rtl
