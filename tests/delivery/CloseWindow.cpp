// Closes another program's window by its close box, as a user would: waits
// for a visible top-level window with the caption given, then says
// "closed" on standard output the moment it asks the window to close.
// Exit status 1 when no such window showed within the time.
// Usage: close_window CAPTION SECONDS
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/GuiDriver.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string caption = argv[1];
    HWND window = nullptr;
    testsupport::WaitUntil(
        [&] { return (window = testsupport::FindTopLevelByCaption([](DWORD) { return true; }, caption)) != nullptr; },
        static_cast<DWORD>(std::atoi(argv[2]) * 1000));
    if (window == nullptr) {
        std::printf("no window \"%s\"\n", caption.c_str());
        return 1;
    }
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    std::printf("closed\n");
    std::fflush(stdout);
    return 0;
}
