#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace faultra {

// What the picture is marked with: the control that had the keyboard focus
// when the error happened (its screen rectangle) and the cursor shape of that
// moment, drawn where the mouse is now.
struct TScreenshotMarks {
    std::optional<RECT> focusedWindow;
    HCURSOR cursor = nullptr;
};

// A picture of the program's windows (or of the foreground window alone), held
// until it is written or dropped.
class TScreenshot {
public:
    TScreenshot(bool foregroundOnly, const TScreenshotMarks& marks);
    // Releases the window's device context and the picture.
    ~TScreenshot();
    TScreenshot(const TScreenshot&) = delete;
    TScreenshot& operator=(const TScreenshot&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Reduced to 256 colours and saved as PNG; nothing for an empty name. A
    // file that cannot be written is simply missing afterwards.
    void WritePng(const std::string& path) const;

private:
    void CaptureArea(bool foregroundOnly);
    void DrawMarks(const TScreenshotMarks& marks) const;
    std::string EncodePng() const;

    HWND window_ = nullptr;
    HDC windowDc_ = nullptr;
    HDC memoryDc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previousBitmap_ = nullptr;
    HPALETTE palette_ = nullptr;
    HPALETTE previousPalette_ = nullptr;
    RECT area_{};
    int width_ = 1, height_ = 1, stride_ = 4;
};

}  // namespace faultra
