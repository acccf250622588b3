#pragma once
#include <windows.h>

#include <string>

namespace faultra {

// What a text takes in a font, on the screen: its width on one line, and
// the height of its lines wrapped at `width` pixels (the platform's own word
// wrapping).
int TextWidth(HFONT font, const std::string& text);
int WrappedTextHeight(HFONT font, const std::string& text, int width);
int LineHeight(HFONT font);

}  // namespace faultra
