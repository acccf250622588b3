#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/Files.h"

// Drives another program's windows the way a user would, from a test
// program running in the same Wine session.
namespace testsupport {

class Program {
public:
    // Starts the program; `workDir` empty means the test's own folder.
    Program(const std::string& exePath, const std::string& arguments = {}, const std::string& workDir = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    DWORD pid() const { return process_.dwProcessId; }
    // Waits until a visible top-level window of the class exists and, when
    // named, its control `lastControl` is visible too.
    HWND waitForWindow(const char* className, const char* lastControl = nullptr, DWORD timeoutMs = 20000) const;
    // Waits until a top-level window of the class exists, shown or not yet.
    HWND waitForWindowCreated(const char* className, DWORD timeoutMs = 20000) const;
    // Waits for a message box (dialog) of this program.
    HWND waitForDialog(DWORD timeoutMs = 10000) const;
    bool waitForExit(DWORD timeoutMs = 15000) const;
    DWORD exitCode() const;
    bool running() const;
    void kill();

private:
    PROCESS_INFORMATION process_{};
};

// The crash reporter's compact dialog: its message, and the button that
// closes it without sending.
constexpr int kReportMessage = 103;
constexpr int kReportOk = 1001;

// A visible top-level window of the process with that class, or null.
HWND FindTopLevel(DWORD pid, const char* className);
// A visible top-level window with that caption, of a process `accepted`, or null.
HWND FindTopLevelByCaption(const std::function<bool(DWORD pid)>& accepted, const std::string& caption);

// Controls below `root` (any depth), in window order.
std::vector<HWND> Descendants(HWND root);
HWND FindByName(HWND root, const std::string& name);
HWND FindByClass(HWND root, const std::string& className, int occurrence = 0);
HWND FindById(HWND root, int id);
HWND FindByText(HWND root, const std::string& text);

std::string ControlName(HWND window);
std::string ClassOf(HWND window);
std::string Text(HWND window);
// Rectangle relative to the parent's client area (left, top, width, height).
RECT BoundsInParent(HWND window);
SIZE ClientSize(HWND window);
LONG Style(HWND window);
bool Enabled(HWND window);
bool Visible(HWND window);

// The controls of `container` that the Tab key visits, in order.
std::vector<HWND> TabStops(HWND container);

// Items of a combo box of another process (read as UTF-16: the ANSI
// message is broken across processes in Wine).
std::vector<std::string> ComboItems(HWND combo);
// Selects an item as the user does: the parent hears of the change.
void SelectComboItem(HWND combo, int index);

void Click(HWND button);
void Close(HWND window);
void TypeText(HWND window, const std::string& text);

// Colour on screen at a point of the window's client area.
COLORREF PixelAt(HWND window, int x, int y);
// The colour at the point once it is `expected`, or the last colour seen when
// the time runs out (windows of a busy machine paint late).
COLORREF PixelSettlingTo(HWND window, int x, int y, COLORREF expected, DWORD timeoutMs = 5000);
// True when some pixel of the rectangle (client coordinates) has the colour.
bool RectContainsColor(HWND window, const RECT& r, COLORREF color);
// Writes a PNG of the window as it is on screen.
bool Screenshot(HWND window, const std::string& pngPath);

// Handles the test program's own pending window messages.
void PumpMessages();

// Polls `condition` every 20 ms until it holds or the time runs out; the test
// program's own windows keep handling messages meanwhile.
template <class F>
bool WaitUntil(F condition, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs) return false;
        PumpMessages();
        Sleep(20);
    }
    return true;
}

}  // namespace testsupport
