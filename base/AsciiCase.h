#pragma once
#include <string>
#include <string_view>

namespace base {

// Capitals and case-blind comparison of ASCII letters only, as the server's
// catalogue, the connection parameters and drive letters use them; other
// bytes stay as they are.
char UpperAsciiChar(char c);
std::string UpperAscii(std::string text);
std::string LowerAscii(std::string text);
bool SameTextIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);
// A name as class names are compared: trimmed, letters in capitals.
std::string TrimmedUpperAscii(std::string_view text);
// Order of names as Windows lists them: letters compared as capitals.
bool LessIgnoringCase(std::string_view a, std::string_view b);

}  // namespace base
