/*
 * Small text helpers: trimming control bytes and blanks, turning line ends into CR LF, and
 * splitting text at CR LF line ends or counting the ones at its end.
 */
#include "base/PlainText.h"

namespace base {

std::string Trimmed(std::string_view text) {
    // Bytes are compared as unsigned, so bytes from 0x80 up count as text and stay.
    size_t first = 0;
    size_t end = text.size();
    while (first < end && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    while (end > first && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return std::string(text.substr(first, end - first));
}

std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            // A CR already followed by LF is copied once, as a pair: "a\r\r\nb" becomes
            // "a\r\n\r\nb".
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::string> SplitCrLfLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        // A text ending in CR LF gives no empty last line: "a\r\nb\r\n" gives "a" and "b".
        start = end + 2;
    }
    return lines;
}

size_t TrailingCrLfCount(std::string_view text) {
    size_t count = 0;
    while (text.size() >= 2 * (count + 1) && text.substr(text.size() - 2 * (count + 1), 2) == "\r\n") ++count;
    return count;
}

}  // namespace base
