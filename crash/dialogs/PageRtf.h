#pragma once
#include <string>

namespace faultra {

// The read-only pages of the detailed dialog show a report section as
// coloured rich text: backslashes and braces escaped, each line a paragraph,
// coloured by the page's line rules.
enum class RtfPage { General, Assembler, Cpu };

struct RtfFont {
    int charset = 0;   // of the user's default ANSI code page
    std::string face;  // the fixed face
    int points = 8;    // the dialog font's size
    int tabTwips = 0;  // the CPU page's tab stop: the width of 21 hyphens, times 15
};

std::string PageRtf(RtfPage page, const std::string& section, const RtfFont& font);

}  // namespace faultra
