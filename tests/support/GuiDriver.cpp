/*
 * Launches a program under test and drives it through its windows. Windows are found by
 * enumerating a process's top-level windows and their descendants. They are read through their
 * class, text, style and a ControlName property, and worked by sent or posted messages. Screen
 * colours come from an X screen grabber started as a Unix process, whose PPM output is read back
 * through the Z: drive. All waits poll through WaitUntil, so the test program keeps handling its
 * own messages.
 */
#include "tests/support/GuiDriver.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace testsupport {

Program::Program(const std::string& exePath, const std::string& arguments, const std::string& workDir) {
    // The path is quoted so that spaces in it stay one argument. CreateProcessA needs a writable
    // command line, hence data().
    std::string commandLine = "\"" + exePath + "\"";
    if (!arguments.empty()) commandLine += " " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // No handles are inherited. A null folder makes the child start in this process's current
    // folder.
    if (!CreateProcessA(exePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workDir.empty() ? nullptr : workDir.c_str(), &startup, &process_))
        throw std::runtime_error("cannot start " + exePath + ": error " + std::to_string(GetLastError()));
}

Program::~Program() {
    // A program that is still running is killed first, so none outlives its test. Both handles
    // from CreateProcessA are then closed.
    if (running()) kill();
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

HWND Program::waitForWindow(const char* className, const char* lastControl, DWORD timeoutMs) const {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            found = FindTopLevel(pid(), className);
            // Waiting on the last control built means the whole form is up. On timeout, the window
            // last seen is returned, which may be null.
            if (!found || !IsWindowVisible(found)) return false;
            if (!lastControl) return true;
            HWND control = FindByName(found, lastControl);
            return control && IsWindowVisible(control);
        },
        timeoutMs);
    return found;
}

HWND Program::waitForDialog(DWORD timeoutMs) const {
    HWND found = nullptr;
    // #32770 is the system dialog class that message boxes use.
    WaitUntil([&] { return (found = FindTopLevel(pid(), "#32770")) != nullptr; }, timeoutMs);
    return found;
}

bool Program::waitForExit(DWORD timeoutMs) const {
    return WaitForSingleObject(process_.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

DWORD Program::exitCode() const {
    DWORD code = 0;
    // Gives STILL_ACTIVE while the program runs, and 0 if the call fails.
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

bool Program::running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

void Program::kill() {
    TerminateProcess(process_.hProcess, 99);
    // Waits up to 5 s so the process is gone before the destructor closes its handles. 99 becomes
    // its exit code.
    WaitForSingleObject(process_.hProcess, 5000);
}

namespace {

struct TopLevelSearch {
    DWORD pid;
    const char* className;
    bool visibleOnly;
    HWND found;
};

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<TopLevelSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->pid || (search->visibleOnly && !IsWindowVisible(window)) ||
        ClassOf(window) != search->className)
        return TRUE;
    search->found = window;
    return FALSE;
}

struct CaptionSearch {
    const std::function<bool(DWORD)>& accepted;
    const std::string& caption;
    HWND found;
};

BOOL CALLBACK MatchCaption(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<CaptionSearch*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (!search->accepted(pid) || !IsWindowVisible(window) || Text(window) != search->caption) return TRUE;
    search->found = window;
    return FALSE;
}

HWND FindTopLevelWindow(DWORD pid, const char* className, bool visibleOnly) {
    TopLevelSearch search{pid, className, visibleOnly, nullptr};
    EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM data) {
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
    return TRUE;
}

template <class Match>
HWND FindFirst(HWND root, Match match) {
    for (HWND window : Descendants(root))
        if (match(window)) return window;
    return nullptr;
}

}  // namespace

HWND FindTopLevel(DWORD pid, const char* className) { return FindTopLevelWindow(pid, className, true); }

HWND FindTopLevelByCaption(const std::function<bool(DWORD pid)>& accepted, const std::string& caption) {
    CaptionSearch search{accepted, caption, nullptr};
    EnumWindows(MatchCaption, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND Program::waitForWindowCreated(const char* className, DWORD timeoutMs) const {
    HWND found = nullptr;
    // visibleOnly is false here, so a window that has not been shown yet counts.
    WaitUntil([&] { return (found = FindTopLevelWindow(pid(), className, false)) != nullptr; }, timeoutMs);
    return found;
}

std::vector<HWND> Descendants(HWND root) {
    std::vector<HWND> windows;
    EnumChildWindows(root, CollectChild, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

HWND FindByName(HWND root, const std::string& name) {
    return FindFirst(root, [&](HWND w) { return ControlName(w) == name; });
}

HWND FindByClass(HWND root, const std::string& className, int occurrence) {
    // occurrence counts down at each class match. With 1, the first match turns it to 0 and fails,
    // and the second match passes.
    return FindFirst(root, [&](HWND w) { return ClassOf(w) == className && occurrence-- == 0; });
}

HWND FindById(HWND root, int id) {
    return FindFirst(root, [&](HWND w) { return GetDlgCtrlID(w) == id; });
}

HWND FindByText(HWND root, const std::string& text) {
    return FindFirst(root, [&](HWND w) { return Text(w) == text; });
}

std::string ControlName(HWND window) {
    // The name is a global atom stored as a window property. A missing property or an unknown atom
    // gives an empty name.
    const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropA(window, "ControlName")));
    char name[256] = {};
    return atom && GlobalGetAtomNameA(atom, name, sizeof name) ? name : "";
}

std::string ClassOf(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string Text(HWND window) {
    DWORD_PTR length = 0;
    // Timeout messages with SMTO_ABORTIFHUNG keep a hung target from blocking the test. Either
    // failure gives empty text.
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
    std::string text(length + 1, '\0');
    if (!SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             5000, &length))
        return {};
    // length now holds the count of characters copied, without the terminating zero, and is capped
    // at the buffer.
    text.resize(std::min<size_t>(length, text.size() - 1));
    return text;
}

RECT BoundsInParent(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    HWND parent = GetParent(window);
    // Only child windows are mapped into the parent's client coordinates. Other windows keep
    // screen coordinates.
    if (parent && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD))
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

SIZE ClientSize(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    return {r.right, r.bottom};
}

LONG Style(HWND window) { return GetWindowLongA(window, GWL_STYLE); }
bool Enabled(HWND window) { return IsWindowEnabled(window); }
bool Visible(HWND window) { return IsWindowVisible(window); }

std::vector<HWND> TabStops(HWND container) {
    std::vector<HWND> stops;
    // Lists direct children only, in z-order. Controls inside a nested container are not included.
    for (HWND w = GetWindow(container, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (Style(w) & WS_TABSTOP) stops.push_back(w);
    return stops;
}

std::vector<std::string> ComboItems(HWND combo) {
    std::vector<std::string> items;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, i, 0);
        std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(wide.data()));
        char narrow[1024] = {};
        // Each item goes through the ANSI code page into a 1024-byte buffer.
        WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
        items.push_back(narrow);
    }
    return items;
}

void SelectComboItem(HWND combo, int index) {
    // CB_SETCURSEL sends no notification, so CBN_SELCHANGE is posted to the parent by hand. It
    // carries the combo's id and handle, as a real one would.
    SendMessageA(combo, CB_SETCURSEL, index, 0);
    PostMessageA(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
}

// Posted, so the call returns before the program handles the click.
void Click(HWND button) { PostMessageA(button, BM_CLICK, 0, 0); }
void Close(HWND window) { PostMessageA(window, WM_CLOSE, 0, 0); }

void TypeText(HWND window, const std::string& text) {
    // unsigned char keeps bytes above 127 from becoming negative wParams. lParam 1 is a repeat
    // count of one.
    for (unsigned char c : text) PostMessageA(window, WM_CHAR, c, 1);
}

void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

namespace {

// Unix path of a file named by its Windows path on Wine's Z: drive.
std::string UnixPath(const std::string& windowsPath) {
    // Drops the two-character drive prefix, so Z:\tmp\a.png becomes /tmp/a.png.
    std::string path = windowsPath.substr(2);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// Runs the X server's own screen grabber on the rectangle (client
// coordinates) into `unixFile`, in the format its extension names; GDI in one
// process cannot read another process's pixels. Wine does not wait for a Unix
// process, so the grab lands under a temporary name and is renamed when done.
bool GrabScreen(HWND window, const RECT& area, const std::string& unixFile) {
    POINT origin{area.left, area.top};
    ClientToScreen(window, &origin);
    // Takes the text after the last dot, so /tmp/x.ppm gives ppm.
    const std::string format = unixFile.substr(unixFile.find_last_of('.') + 1);
    const std::string partial = unixFile + ".partial";
    // For a 1x1 area at client 10,20 whose client origin is at screen 100,200, the crop is
    // 1x1+110+220. mv runs only when import succeeds.
    std::string command = "/bin/sh -c \"/usr/bin/import -window root -crop " + std::to_string(area.right - area.left) +
                          "x" + std::to_string(area.bottom - area.top) + "+" + std::to_string(origin.x) + "+" +
                          std::to_string(origin.y) + " +repage -depth 8 " + format + ":" + partial + " && mv " +
                          partial + " " + unixFile + "\"";
    const std::string target = WindowsPath(unixFile);
    // Any earlier file of that name is removed first, so it cannot pass for the new grab.
    DeleteFileA(target.c_str());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Success means the renamed file appeared within 20 s. The process handles are closed at once,
    // since only the file is awaited.
    return WaitUntil([&] { return GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000);
}

// The rectangle's pixels as 24-bit RGB, top row first (empty on failure).
std::vector<unsigned char> CaptureClient(HWND window, const RECT& area) {
    // Named by process id, so test processes running side by side do not share a file.
    const std::string file = "/tmp/testsupport-" + std::to_string(GetCurrentProcessId()) + ".ppm";
    if (!GrabScreen(window, area, file)) return {};
    const std::string windowsFile = WindowsPath(file);
    FILE* in = std::fopen(windowsFile.c_str(), "rb");
    if (!in) return {};
    int width = 0, height = 0, maxValue = 0;
    std::vector<unsigned char> rgb;
    // Accepts only binary PPM with a maximum of 255 and exactly the size asked for. Anything else
    // gives an empty vector.
    if (std::fscanf(in, "P6 %d %d %d", &width, &height, &maxValue) == 3 && maxValue == 255 &&
        width == area.right - area.left && height == area.bottom - area.top) {
        std::fgetc(in);  // the single blank after the header
        rgb.resize(static_cast<size_t>(width) * height * 3);
        // A short read empties the result rather than returning partial pixels.
        if (std::fread(rgb.data(), 1, rgb.size(), in) != rgb.size()) rgb.clear();
    }
    std::fclose(in);
    DeleteFileA(windowsFile.c_str());
    return rgb;
}

}  // namespace

COLORREF PixelAt(HWND window, int x, int y) {
    const std::vector<unsigned char> rgb = CaptureClient(window, {x, y, x + 1, y + 1});
    return rgb.size() == 3 ? RGB(rgb[0], rgb[1], rgb[2]) : CLR_INVALID;
}

COLORREF PixelSettlingTo(HWND window, int x, int y, COLORREF expected, DWORD timeoutMs) {
    COLORREF seen = CLR_INVALID;
    WaitUntil([&] { return (seen = PixelAt(window, x, y)) == expected; }, timeoutMs);
    return seen;
}

bool RectContainsColor(HWND window, const RECT& r, COLORREF color) {
    return WaitUntil(
        [&] {
            const std::vector<unsigned char> rgb = CaptureClient(window, r);
            for (size_t i = 0; i + 2 < rgb.size(); i += 3)
                if (RGB(rgb[i], rgb[i + 1], rgb[i + 2]) == color) return true;
            return false;
        },
        5000);
}

bool Screenshot(HWND window, const std::string& pngPath) {
    RECT whole;
    GetWindowRect(window, &whole);
    POINT topLeft{whole.left, whole.top};
    ScreenToClient(window, &topLeft);
    // The window rectangle, frame included, expressed in client coordinates. Its values are
    // negative where the frame lies left of or above the client area.
    const RECT area{topLeft.x, topLeft.y, topLeft.x + whole.right - whole.left, topLeft.y + whole.bottom - whole.top};
    // pngPath is a Windows path. The grabber writes to its Unix form and takes the format from its
    // extension.
    return GrabScreen(window, area, UnixPath(pngPath));
}

}  // namespace testsupport
