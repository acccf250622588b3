/*
 * ASCII-only case folding: only a to z become A to Z, and every other byte, including bytes above
 * 0x7F, passes unchanged, so the comparisons below ignore ASCII case alone.
 */
#include "app/AsciiCase.h"

namespace app {
namespace {

char UpperAsciiChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string UpperAscii(std::string text) {
    for (char& c : text) c = UpperAsciiChar(c);
    return text;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAsciiChar(a[i]) != UpperAsciiChar(b[i])) return false;
    return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // The length check comes first so substr never asks for more than the text holds; an empty
    // prefix matches any text.
    return text.size() >= prefix.size() && SameTextIgnoringCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace app
