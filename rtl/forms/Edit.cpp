/*
 * Builds a one-line edit box, read-only on request, with a sunken border, a fixed height and the
 * window colour as its background.
 */
#include "rtl/forms/Edit.h"

namespace rtl {
namespace {

constexpr int kEditHeight = 21;

}  // namespace

Edit::Edit(Control* parent, std::string name, int left, int top, int width, bool readOnly)
    : Control(parent, std::move(name), {"TEdit", "EDIT"},
              WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | (readOnly ? ES_READONLY : 0), WS_EX_CLIENTEDGE,
              {left, top, width, kEditHeight}) {
    setColor(clWindow);
}

}  // namespace rtl
