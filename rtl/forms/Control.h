#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rtl/forms/Color.h"
#include "rtl/forms/Component.h"
#include "rtl/forms/Font.h"

namespace rtl {

struct Bounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The window class of a kind of control: a superclass of a system class when
// `baseClass` is set, otherwise a class of our own drawn by the control.
struct WindowClass {
    const char* name;
    const char* baseClass;
};

// Unregisters the window classes no window uses any longer, at the end of
// the program: their records are released before the leak report.
void UnregisterWindowClasses();

// A control backed by a window, created at construction inside its parent.
// The parent owns it. Every message is handled inside a catch-all that hands
// what escapes to the application's exception handling.
class Control : public Component {
public:
    // Name of the window property holding the control's name as a global
    // atom, so that other processes (test drivers) can find controls by name.
    static constexpr const char* kNameProperty = "ControlName";

    Control(Control* parent, std::string name, const WindowClass& windowClass, DWORD style, DWORD exStyle,
            const Bounds& bounds, const std::string& text = {});
    ~Control() override;

    HWND handle() const { return handle_; }
    Control* parent() const { return parent_; }
    // The control behind a window of this program, or null.
    static Control* FromHandle(HWND window);

    std::string text() const;
    void setText(const std::string& text);
    bool enabled() const;
    void setEnabled(bool enabled);
    bool visible() const;
    void setVisible(bool visible);
    Bounds bounds() const;
    void setBounds(const Bounds& bounds);

    // Background colour and font; unless set, those of the parent.
    Color color() const;
    void setColor(Color color);
    const Font& font() const;
    void setFont(const Font& font);

    void invalidate();

protected:
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT callDefault(UINT message, WPARAM wParam, LPARAM lParam);

    // Notifications the parent window receives about this control.
    virtual void commandNotification(WORD code);
    virtual HBRUSH controlColor(HDC dc);
    virtual void drawItem(const DRAWITEMSTRUCT& item);

    // Hook for controls whose size follows their text or font.
    virtual void adjustSize() {}

    void fillBackground(HDC dc);
    // Answers WM_PAINT: `draw` paints between BeginPaint and EndPaint.
    LRESULT paintWith(const std::function<void(HDC)>& draw);
    // Runs an event of this control; what escapes goes to the application's
    // exception handling with this control as the sender.
    void guarded(const std::function<void()>& action);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    bool reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void attach(HWND window);
    void detach();

    Control* parent_;
    HWND handle_ = nullptr;
    WNDPROC baseProc_ = nullptr;
    ATOM nameAtom_ = 0;
    std::optional<Color> color_;
    std::optional<Font> font_;
    std::vector<std::unique_ptr<Control>> children_;
};

}  // namespace rtl
