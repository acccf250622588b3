/*
 * Ties each Control object to a window it creates, registering a window class of its own per kind
 * of control on first use. When the class is a superclass of a system class, the system class's
 * window procedure is kept as the base procedure. WindowProc finds the object through
 * GWLP_USERDATA, set on WM_NCCREATE from the pointer passed to CreateWindowExA. Each message is
 * then passed to the virtual handleMessage, which runs inside guarded. A parent reflects
 * WM_COMMAND, WM_CTLCOLOR* and WM_DRAWITEM back to the child they concern. On WM_NCDESTROY the
 * object is detached from its window.
 */
#include "rtl/forms/Control.h"

#include <map>
#include <stdexcept>

#include "rtl/Application.h"
#include "rtl/forms/Screen.h"

namespace rtl {
namespace {

// Window procedures of the system classes our superclasses are built on,
// by class name.
std::map<std::string, WNDPROC>& BaseProcedures() {
    // A function-local static, so the map exists before any control is built, whatever order
    // statics are initialised in.
    static std::map<std::string, WNDPROC> procedures;
    return procedures;
}

WNDPROC RegisterWindowClass(const WindowClass& cls, WNDPROC ownProcedure) {
    auto& procedures = BaseProcedures();
    // A class is registered once per program; later calls return the base procedure recorded the
    // first time.
    if (auto found = procedures.find(cls.name); found != procedures.end()) return found->second;

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    if (cls.baseClass) {
        // A null instance asks for a system class, whose procedure and other settings the
        // superclass copies.
        if (!GetClassInfoExA(nullptr, cls.baseClass, &wc))
            throw std::runtime_error(std::string("unknown window class ") + cls.baseClass);
    } else {
        wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.hIcon = LoadIconA(instance, "MAINICON");
    }
    const WNDPROC base = wc.lpfnWndProc;
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ownProcedure;
    wc.hInstance = instance;
    wc.lpszClassName = cls.name;
    // Cleared so the class belongs to this module only, even if the copied system class was
    // global.
    wc.style &= ~CS_GLOBALCLASS;
    if (!RegisterClassExA(&wc)) throw std::runtime_error(std::string("cannot register window class ") + cls.name);
    procedures[cls.name] = base;
    return base;
}

// Used for messages that arrive before WM_NCCREATE has attached the object, and after detach;
// classes not in the map get the default procedure.
WNDPROC BaseProcedureOf(HWND window) {
    char name[64];
    GetClassNameA(window, name, sizeof name);
    auto& procedures = BaseProcedures();
    auto found = procedures.find(name);
    return found != procedures.end() ? found->second : DefWindowProcA;
}

}  // namespace

void UnregisterWindowClasses() {
    auto& procedures = BaseProcedures();
    for (auto each = procedures.begin(); each != procedures.end();) {
        // A class still used by a window fails to unregister and stays in the map, so a later call
        // can retry it.
        if (UnregisterClassA(each->first.c_str(), GetModuleHandleA(nullptr)))
            each = procedures.erase(each);
        else
            ++each;
    }
}

Control::Control(Control* parent, std::string name, const WindowClass& windowClass, DWORD style, DWORD exStyle,
                 const Bounds& bounds, const std::string& text)
    : Component(std::move(name)), parent_(parent) {
    baseProc_ = RegisterWindowClass(windowClass, WindowProc);
    HWND parentWindow = parent ? parent->handle() : nullptr;
    if (parent) style |= WS_CHILD;
    // Child ids count up from 100 across every control of the program; top-level windows take no
    // id.
    static int nextId = 100;
    HMENU id = parent ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId++)) : nullptr;
    // The handle is not taken from the return value: WindowProc stores it through attach when
    // WM_NCCREATE arrives, so a null handle_ afterwards means creation failed.
    CreateWindowExA(exStyle, windowClass.name, text.c_str(), style, bounds.left, bounds.top, bounds.width,
                    bounds.height, parentWindow, id, GetModuleHandleA(nullptr), this);
    if (!handle_) throw std::runtime_error("cannot create the window of " + this->name());
    nameAtom_ = GlobalAddAtomA(this->name().c_str());
    SetPropA(handle_, kNameProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(nameAtom_)));
    if (parent) {
        // The parent now owns this object through a unique_ptr, so a child must be allocated with
        // new and never deleted by anyone else.
        parent->children_.emplace_back(this);
        SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle(font())), FALSE);
    }
}

Control::~Control() {
    // Children first, the most recently created first, as the owner frees them.
    while (!children_.empty()) children_.pop_back();
    // Destroying the window sends WM_NCDESTROY, whose dispatch detaches the object from it.
    if (handle_) DestroyWindow(handle_);
}

Control* Control::FromHandle(HWND window) {
    // Only a window whose procedure is WindowProc holds a Control pointer in GWLP_USERDATA; any
    // other window gives null.
    if (!window || reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)) != WindowProc) return nullptr;
    return reinterpret_cast<Control*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

std::string Control::text() const {
    const int length = GetWindowTextLengthA(handle_);
    // The extra byte holds the terminator; the string is then cut to the count actually copied.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(handle_, text.data(), length + 1)));
    return text;
}

void Control::setText(const std::string& text) {
    SetWindowTextA(handle_, text.c_str());
    adjustSize();
}

bool Control::enabled() const { return IsWindowEnabled(handle_); }
void Control::setEnabled(bool enabled) { EnableWindow(handle_, enabled); }
// Reads only this window's own style flag, so a control of a hidden parent can still report true.
bool Control::visible() const { return GetWindowLongA(handle_, GWL_STYLE) & WS_VISIBLE; }
void Control::setVisible(bool visible) { ShowWindow(handle_, visible ? SW_SHOW : SW_HIDE); }

Bounds Control::bounds() const {
    RECT r;
    GetWindowRect(handle_, &r);
    // The screen rectangle is mapped as its two corner points into the parent's client
    // coordinates.
    if (parent_) MapWindowPoints(nullptr, parent_->handle(), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void Control::setBounds(const Bounds& b) {
    SetWindowPos(handle_, nullptr, b.left, b.top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

Color Control::color() const {
    // Unset colours are looked up the parent chain; a window with no parent falls back to the
    // button face colour.
    if (color_) return *color_;
    return parent_ ? parent_->color() : clBtnFace;
}

void Control::setColor(Color color) {
    color_ = color;
    invalidate();
}

const Font& Control::font() const {
    static const Font defaultFont;
    if (font_) return *font_;
    return parent_ ? parent_->font() : defaultFont;
}

void Control::setFont(const Font& font) {
    font_ = font;
    // Cached font handles stay alive for the program, so the window can keep using the one it is
    // given.
    SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle(font)), TRUE);
    adjustSize();
    invalidate();
}

void Control::invalidate() {
    if (handle_) InvalidateRect(handle_, nullptr, TRUE);
}

// Paints the whole client area in the control's effective colour, inherited one included.
void Control::fillBackground(HDC dc) {
    RECT r;
    GetClientRect(handle_, &r);
    FillRect(dc, &r, BrushOf(color()));
}

void Control::commandNotification(WORD) {}
void Control::drawItem(const DRAWITEMSTRUCT&) {}

// The returned brush comes from the cache and is never deleted by the window that asked for it.
HBRUSH Control::controlColor(HDC dc) {
    SetTextColor(dc, ColorToRGB(font().color));
    SetBkColor(dc, ColorToRGB(color()));
    return BrushOf(color());
}

LRESULT Control::callDefault(UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(baseProc_, handle_, message, wParam, lParam);
}

bool Control::reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_COMMAND:
            // The child's window comes in lParam; WM_COMMAND from a menu or accelerator has none,
            // so it falls through to the default procedure.
            if (Control* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
                child->guarded([&] { child->commandNotification(HIWORD(wParam)); });
                result = 0;
                return true;
            }
            return false;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORLISTBOX:
            if (Control* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
                result = reinterpret_cast<LRESULT>(child->controlColor(reinterpret_cast<HDC>(wParam)));
                return true;
            }
            return false;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (Control* child = FromHandle(item->hwndItem)) {
                child->guarded([&] { child->drawItem(*item); });
                result = TRUE;
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

LRESULT Control::paintWith(const std::function<void(HDC)>& draw) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(handle(), &ps);
    draw(dc);
    EndPaint(handle(), &ps);
    return 0;
}

LRESULT Control::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result;
    if (reflect(message, wParam, lParam, result)) return result;
    // With a program-wide cursor in force, answering TRUE stops the default procedure from
    // restoring the class cursor.
    if (message == WM_SETCURSOR && Screen::cursor() != Cursor::Default) {
        Screen::applyCursor();
        return TRUE;
    }
    return callDefault(message, wParam, lParam);
}

void Control::attach(HWND window) {
    handle_ = window;
    // From here on WindowProc and FromHandle find this object through the window.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void Control::detach() {
    RemovePropA(handle_, kNameProperty);
    if (nameAtom_) GlobalDeleteAtom(nameAtom_);
    nameAtom_ = 0;
    // Later messages for the window go to the base procedure, not to an object that may be gone.
    SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
    handle_ = nullptr;
}

void Control::guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        HandleException(this);
    }
}

LRESULT Control::dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND window = handle_;
    LRESULT result = 0;
    // handle_ is copied first, so detach on WM_NCDESTROY only happens while handle_ still names
    // the window the message came for.
    guarded([&] { result = handleMessage(message, wParam, lParam); });
    if (message == WM_NCDESTROY && handle_ == window) detach();
    return result;
}

LRESULT CALLBACK Control::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Control*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // Before WM_NCCREATE the user data is empty; that message carries the object pointer passed to
    // CreateWindowExA.
    if (!self && message == WM_NCCREATE) {
        self = static_cast<Control*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        self->attach(window);
    }
    if (!self) return CallWindowProcA(BaseProcedureOf(window), window, message, wParam, lParam);
    return self->dispatch(message, wParam, lParam);
}

}  // namespace rtl
