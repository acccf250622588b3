// Takes screenshots of windows of this process and writes them, with what
// each should show, into a folder for check-screenshots.py, which reads them
// with the host's PNG readers.
// Usage: ScreenshotSamples FOLDER
#include <windows.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "crash/report/screenshot/AttachmentPaths.h"
#include "crash/report/screenshot/PalettePng.h"
#include "crash/report/screenshot/Screenshot.h"

namespace {

constexpr COLORREF kFill = RGB(0, 128, 255);

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "ScreenshotSamples: %s (error %lu)\n", what.c_str(), GetLastError());
    std::exit(1);
}

// Each pixel of a gradient window: 64 shades of red across, 64 of green down
// and blue from both, 4096 colours in all.
COLORREF GradientColour(int x, int y) { return RGB(x * 4 % 256, y * 4 % 256, (x + y) * 2 % 256); }

LRESULT CALLBACK SampleWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    if (GetWindowLongPtrA(window, GWLP_USERDATA) != 0)
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) SetPixel(dc, x, y, GradientColour(x, y));
    EndPaint(window, &paint);
    return 0;
}

void PumpMessages() {
    for (int round = 0; round < 20; ++round) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(20);
    }
}

// A borderless window filled with the sample colour (or the gradient), in
// front of everything else.
HWND ShowWindowAt(int left, int top, int width, int height, bool gradient = false) {
    const HWND window = CreateWindowExA(WS_EX_TOPMOST, "ScreenshotSample", "", WS_POPUP, left, top, width, height,
                                        nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) Fail("cannot create a window");
    SetWindowLongPtrA(window, GWLP_USERDATA, gradient);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    UpdateWindow(window);
    PumpMessages();
    return window;
}

struct Sample {
    std::string folder;
    std::FILE* facts;

    // "name width height" of the picture, then what the check looks for.
    void Write(const std::string& name, const faultra::TScreenshot& shot, const std::string& extra = "") {
        shot.WritePng(folder + "\\" + name);
        std::fprintf(facts, "%s %d %d %s\n", name.c_str(), shot.Width(), shot.Height(), extra.c_str());
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) Fail("usage: ScreenshotSamples FOLDER");
    if (!CreateDirectoryA(argv[1], nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        Fail(std::string("cannot create ") + argv[1]);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = SampleWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = CreateSolidBrush(kFill);
    windowClass.lpszClassName = "ScreenshotSample";
    if (!RegisterClassA(&windowClass)) Fail("cannot register the window class");
    Sample sample{argv[1], std::fopen((std::string(argv[1]) + "\\facts.txt").c_str(), "w")};
    if (sample.facts == nullptr) Fail("cannot write the facts");
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    std::fprintf(sample.facts, "screen %d %d\n", screenWidth, screenHeight);

    {
        // The focused control's frame: 2 red pixels wide, drawn inside its rectangle.
        const HWND window = ShowWindowAt(50, 60, 300, 200);
        faultra::TScreenshotMarks marks;
        marks.focusedWindow = RECT{100, 100, 150, 140};
        sample.Write("foreground.png", faultra::TScreenshot(true, marks), "frame 50 40 100 80");
        // The whole screen, widened from this process' one window.
        sample.Write("own-windows.png", faultra::TScreenshot(false, {}), "window 50 60 350 260");
        DestroyWindow(window);
    }
    {
        const HWND window = ShowWindowAt(200, 100, 64, 64, true);
        sample.Write("gradient.png", faultra::TScreenshot(true, {}), "gradient");
        DestroyWindow(window);
    }
    {
        const HWND window = ShowWindowAt(-100, -100, screenWidth + 400, screenHeight + 300);
        sample.Write("larger-than-screen.png", faultra::TScreenshot(true, {}));
        sample.Write("larger-than-screen-own.png", faultra::TScreenshot(false, {}));
        DestroyWindow(window);
    }
    {
        const HWND window = ShowWindowAt(400, 300, 5, 3);
        sample.Write("narrow.png", faultra::TScreenshot(true, {}), "filled");
        DestroyWindow(window);
    }
    PumpMessages();
    sample.Write("no-window.png", faultra::TScreenshot(false, {}));
    // The fixed attachment name, in a temporary folder the check can see.
    const std::string temporary = sample.folder + "\\temp";
    if (!CreateDirectoryA(temporary.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        Fail("cannot create " + temporary);
    SetEnvironmentVariableA("TMP", temporary.c_str());
    SetEnvironmentVariableA("TEMP", temporary.c_str());
    faultra::TScreenshot(false, {}).WritePng(faultra::ScreenshotPath());

    // Incompressible indices spread the image data over several chunks.
    const uint32_t width = 700, height = 800;
    std::vector<uint8_t> rows(width * height);
    uint32_t state = 12345;
    for (uint8_t& index : rows) {
        state = state * 1103515245u + 12345u;
        index = static_cast<uint8_t>(state >> 16);
    }
    std::array<faultra::TPaletteColour, 256> palette;
    for (int i = 0; i < 256; ++i)
        palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2)};
    const std::string png = faultra::EncodePalettePng(width, height, palette, rows.data(), width);
    std::FILE* noise = std::fopen((sample.folder + "\\noise.png").c_str(), "wb");
    if (noise == nullptr || std::fwrite(png.data(), 1, png.size(), noise) != png.size() || std::fclose(noise) != 0)
        Fail("cannot write noise.png");
    std::fprintf(sample.facts, "noise.png %u %u\n", width, height);
    return std::fclose(sample.facts) == 0 ? 0 : 1;
}
