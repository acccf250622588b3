#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace base {

// Without the leading and trailing bytes up to the blank (controls and blanks).
std::string Trimmed(std::string_view text);

// Every lone CR and every lone LF made a CR LF pair.
std::string WithCrLf(std::string_view text);

// The lines of a text whose lines end in CR LF; a last line without one
// counts too, an empty text has no line.
std::vector<std::string> SplitCrLfLines(std::string_view text);

// How many CR LF pairs end the text.
size_t TrailingCrLfCount(std::string_view text);

}  // namespace base
