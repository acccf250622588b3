/*
 * Case helpers for ASCII letters only. Most fold to capitals through UpperAsciiChar, while
 * LowerAscii maps A to Z directly. Bytes outside A to Z and a to z compare exactly.
 */
#include "base/AsciiCase.h"

#include "base/PlainText.h"

namespace base {

char UpperAsciiChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperAscii(std::string text) {
    for (char& c : text) c = UpperAsciiChar(c);
    return text;
}

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAsciiChar(a[i]) != UpperAsciiChar(b[i])) return false;
    return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // A prefix longer than the text gives false. An empty prefix gives true.
    return text.size() >= prefix.size() && SameTextIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string TrimmedUpperAscii(std::string_view text) { return UpperAscii(Trimmed(text)); }

// "abc" sorts before "ABD". A prefix sorts before any longer name that starts with it.
bool LessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return UpperAsciiChar(x) < UpperAsciiChar(y); });
}

}  // namespace base
