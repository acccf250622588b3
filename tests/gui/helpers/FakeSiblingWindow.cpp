// Stands in for the synchroniser while it runs: owns a top-level window of
// its class (with the title given on the command line) until closed.
#include <windows.h>

namespace {

LRESULT CALLBACK SiblingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = SiblingProc;
    wc.hInstance = instance;
    wc.lpszClassName = "TFormSarvo";
    RegisterClassA(&wc);
    HWND window = CreateWindowA("TFormSarvo", commandLine, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                instance, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}
