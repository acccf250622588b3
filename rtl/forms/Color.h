#pragma once
#include <windows.h>

#include <cstdint>

namespace rtl {

// A colour: an RGB value, or a system colour index with the top bit set.
using Color = uint32_t;

constexpr Color SystemColor(int index) { return 0x80000000u | static_cast<uint32_t>(index); }

constexpr Color clBlack = RGB(0, 0, 0);
constexpr Color clWhite = RGB(255, 255, 255);
constexpr Color clRed = RGB(255, 0, 0);
constexpr Color clNavy = RGB(0, 0, 128);
constexpr Color clTeal = RGB(0, 128, 128);
constexpr Color clBtnFace = SystemColor(COLOR_BTNFACE);
constexpr Color clWindow = SystemColor(COLOR_WINDOW);
constexpr Color clWindowText = SystemColor(COLOR_WINDOWTEXT);
constexpr Color clGrayText = SystemColor(COLOR_GRAYTEXT);

COLORREF ColorToRGB(Color color);
// A solid brush of the colour; cached for the life of the program.
HBRUSH BrushOf(Color color);
void ReleaseBrushes();

}  // namespace rtl
