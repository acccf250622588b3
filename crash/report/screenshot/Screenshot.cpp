/*
 * Captures either the foreground window or the monitors under this process's visible windows into
 * a memory bitmap, adding the focused window's frame and the cursor. The constructor keeps the
 * DCs, bitmap and palette it made for the destructor to restore and free. EncodePng learns up to
 * 256 colours with TOctreePalette and lets GDI map the picture onto them in an 8-bit DIB. It then
 * hands the indices to EncodePalettePng, and WritePng stores the result.
 */
#include "crash/report/screenshot/Screenshot.h"

#include <algorithm>
#include <array>
#include <vector>

#include "crash/report/screenshot/OctreePalette.h"
#include "crash/report/screenshot/PalettePng.h"

namespace faultra {
namespace {

struct OwnWindowsArea {
    DWORD process;
    RECT area;
    bool found;
};

// Always returns TRUE so that every top-level window is seen. The first match sets the area, and
// later matches are unioned in.
BOOL CALLBACK AddOwnVisibleWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<OwnWindowsArea*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    RECT rect;
    if (process != search.process || !IsWindowVisible(window) || !GetWindowRect(window, &rect) ||
        rect.right <= rect.left)
        return TRUE;
    if (search.found)
        UnionRect(&search.area, &search.area, &rect);
    else
        search.area = rect;
    search.found = true;
    return TRUE;
}

using MonitorFromPointProc = HMONITOR(WINAPI*)(POINT, DWORD);
using GetMonitorInfoProc = BOOL(WINAPI*)(HMONITOR, LPMONITORINFO);

// Whole monitors from the one nearest the top-left corner to the one nearest
// the bottom-right corner; false when the system cannot tell.
bool WidenToMonitors(RECT& area) {
    // Looked up at run time; without these functions the caller falls back to the desktop window's
    // rectangle.
    const HMODULE user32 = GetModuleHandleA("user32.dll");
    if (user32 == nullptr) return false;
    const auto monitorFromPoint =
        reinterpret_cast<MonitorFromPointProc>(reinterpret_cast<void*>(GetProcAddress(user32, "MonitorFromPoint")));
    const auto getMonitorInfo =
        reinterpret_cast<GetMonitorInfoProc>(reinterpret_cast<void*>(GetProcAddress(user32, "GetMonitorInfoA")));
    if (monitorFromPoint == nullptr || getMonitorInfo == nullptr) return false;
    MONITORINFO first{}, last{};
    first.cbSize = last.cbSize = sizeof(MONITORINFO);
    if (!getMonitorInfo(monitorFromPoint({area.left, area.top}, MONITOR_DEFAULTTONEAREST), &first) ||
        !getMonitorInfo(monitorFromPoint({area.right, area.bottom}, MONITOR_DEFAULTTONEAREST), &last))
        return false;
    // Own windows from (100,50) to (2100,900), over two side-by-side 1920x1080 monitors, give
    // (0,0) to (3840,1080).
    area = {first.rcMonitor.left, first.rcMonitor.top, last.rcMonitor.right, last.rcMonitor.bottom};
    return true;
}

// The system palette, on a screen that has one.
HPALETTE CopySystemPalette(HDC screen) {
    // Only palette displays have one, capped here at 256 entries.
    if ((GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) == 0) return nullptr;
    const int entries = std::min(GetDeviceCaps(screen, SIZEPALETTE), 256);
    if (entries <= 0) return nullptr;
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + entries * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(GetSystemPaletteEntries(screen, 0, entries, logical->palPalEntry));
    return logical->palNumEntries == 0 ? nullptr : CreatePalette(logical);
}

class DeletedObject {
public:
    explicit DeletedObject(HGDIOBJ object) : object_(object) {}
    ~DeletedObject() {
        if (object_ != nullptr) DeleteObject(object_);
    }
    DeletedObject(const DeletedObject&) = delete;
    DeletedObject& operator=(const DeletedObject&) = delete;

private:
    HGDIOBJ object_;
};

}  // namespace

TScreenshot::TScreenshot(bool foregroundOnly, const TScreenshotMarks& marks) {
    CaptureArea(foregroundOnly);
    width_ = std::max<int>(1, area_.right - area_.left);
    height_ = std::max<int>(1, area_.bottom - area_.top);
    // Rounded up to a multiple of 4 (1366 becomes 1368), so 8-bit DIB rows carry no padding beyond
    // stride_.
    stride_ = (width_ + 3) / 4 * 4;
    if (windowDc_ == nullptr) return;
    memoryDc_ = CreateCompatibleDC(windowDc_);
    bitmap_ = CreateCompatibleBitmap(windowDc_, stride_, height_);
    if (memoryDc_ == nullptr || bitmap_ == nullptr) return;
    previousBitmap_ = SelectObject(memoryDc_, bitmap_);
    palette_ = CopySystemPalette(windowDc_);
    if (palette_ != nullptr) previousPalette_ = SelectPalette(memoryDc_, palette_, FALSE);
    // A window DC's origin is the window's top-left, while the desktop DC uses screen coordinates.
    const POINT source = foregroundOnly ? POINT{0, 0} : POINT{area_.left, area_.top};
    BitBlt(memoryDc_, 0, 0, width_, height_, windowDc_, source.x, source.y, SRCCOPY);
    DrawMarks(marks);
}

void TScreenshot::CaptureArea(bool foregroundOnly) {
    if (foregroundOnly) {
        window_ = GetForegroundWindow();
        if (window_ == nullptr) window_ = GetDesktopWindow();
        GetWindowRect(window_, &area_);
        windowDc_ = GetWindowDC(window_);
        return;
    }
    window_ = GetDesktopWindow();
    OwnWindowsArea own{GetCurrentProcessId(), {}, false};
    EnumWindows(AddOwnVisibleWindow, reinterpret_cast<LPARAM>(&own));
    area_ = own.area;
    if (!own.found || !WidenToMonitors(area_)) GetWindowRect(window_, &area_);
    windowDc_ = GetDC(window_);
}

void TScreenshot::DrawMarks(const TScreenshotMarks& marks) const {
    if (marks.focusedWindow) {
        RECT frame = *marks.focusedWindow;
        // Shifted into bitmap coordinates. A second frame 1 pixel inside makes the red border 2
        // pixels wide.
        OffsetRect(&frame, -area_.left, -area_.top);
        const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        const DeletedObject redDeleted(red);
        FrameRect(memoryDc_, &frame, red);
        InflateRect(&frame, -1, -1);
        FrameRect(memoryDc_, &frame, red);
    }
    POINT cursorAt;
    ICONINFO shape{};
    if (marks.cursor == nullptr || !GetCursorPos(&cursorAt) || !GetIconInfo(marks.cursor, &shape)) return;
    // GetIconInfo creates both bitmaps for the caller to delete; a null colour bitmap is ignored.
    const DeletedObject mask(shape.hbmMask), colour(shape.hbmColor);
    DrawIconEx(memoryDc_, cursorAt.x - area_.left - static_cast<int>(shape.xHotspot),
               cursorAt.y - area_.top - static_cast<int>(shape.yHotspot), marks.cursor, 32, 32, 0, nullptr, DI_NORMAL);
}

TScreenshot::~TScreenshot() {
    if (memoryDc_ != nullptr) {
        // Previous objects are selected back first, so the palette and bitmap are out of any DC
        // when they are deleted.
        if (previousPalette_ != nullptr) SelectPalette(memoryDc_, previousPalette_, FALSE);
        if (previousBitmap_ != nullptr) SelectObject(memoryDc_, previousBitmap_);
        DeleteDC(memoryDc_);
    }
    if (palette_ != nullptr) DeleteObject(palette_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    if (windowDc_ != nullptr) ReleaseDC(window_, windowDc_);
}

std::string TScreenshot::EncodePng() const {
    // The palette is learnt from 24-bit rows read one at a time, top first.
    BITMAPINFO rowFormat{};
    rowFormat.bmiHeader = {sizeof(BITMAPINFOHEADER), stride_, height_, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    TOctreePalette octree;
    std::vector<BYTE> row((stride_ * 3 + 3) / 4 * 4);
    // The bitmap may not stay selected while its bits are read.
    if (previousBitmap_ != nullptr) SelectObject(memoryDc_, previousBitmap_);
    for (int y = 0; y < height_; ++y) {
        // A positive height means bottom-up, so scan line height_ - 1 - y is row y from the top.
        // Bytes come blue, green, red, and padding columns are added too. A missing bitmap or
        // failed read counts as black.
        if (previousBitmap_ == nullptr ||
            GetDIBits(memoryDc_, bitmap_, height_ - 1 - y, 1, row.data(), &rowFormat, DIB_RGB_COLORS) != 1)
            std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < stride_; ++x) octree.Add(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    }
    // Reselected for the BitBlt below and the destructor.
    if (previousBitmap_ != nullptr) SelectObject(memoryDc_, bitmap_);
    const std::array<TPaletteColour, 256> palette = octree.Colours();

    // The system maps each pixel to its nearest palette colour while copying
    // the picture into an 8-bit bitmap of the same size (rows top first).
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } indexedFormat{};
    // A negative height gives top-down rows, as EncodePalettePng expects.
    indexedFormat.header = {sizeof(BITMAPINFOHEADER), stride_, -height_, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
    for (size_t i = 0; i < palette.size(); ++i)
        indexedFormat.colours[i] = {palette[i].blue, palette[i].green, palette[i].red, 0};
    void* indices = nullptr;
    const HBITMAP indexed =
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&indexedFormat), DIB_RGB_COLORS, &indices, nullptr, 0);
    if (indexed == nullptr) {
        const std::vector<uint8_t> black(static_cast<size_t>(stride_) * height_, 0);
        return EncodePalettePng(width_, height_, palette, black.data(), stride_);
    }
    const DeletedObject indexedDeleted(indexed);
    const HDC indexedDc = CreateCompatibleDC(nullptr);
    if (indexedDc != nullptr) {
        const HGDIOBJ previous = SelectObject(indexedDc, indexed);
        if (previousBitmap_ != nullptr) BitBlt(indexedDc, 0, 0, stride_, height_, memoryDc_, 0, 0, SRCCOPY);
        // GDI may batch drawing, so flush before reading `indices` directly.
        GdiFlush();
        SelectObject(indexedDc, previous);
        DeleteDC(indexedDc);
    }
    return EncodePalettePng(width_, height_, palette, static_cast<const uint8_t*>(indices), stride_);
}

void TScreenshot::WritePng(const std::string& path) const {
    if (path.empty()) return;
    std::string png;
    // Encoding can throw, for example when deflate cannot be set up; then no file is written.
    try {
        png = EncodePng();
    } catch (...) {
        return;
    }
    const HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    const bool complete =
        WriteFile(file, png.data(), static_cast<DWORD>(png.size()), &written, nullptr) && written == png.size();
    CloseHandle(file);
    // A short write deletes the file, so `path` is whole or absent.
    if (!complete) DeleteFileA(path.c_str());
}

}  // namespace faultra
