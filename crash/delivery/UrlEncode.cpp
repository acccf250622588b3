/*
 * Percent-encodes text byte by byte for form fields, keeping only ASCII letters and digits.
 */
#include "crash/delivery/UrlEncode.h"

namespace faultra {
namespace {

// Locale-free: the program's code page must not make "é" a letter.
bool IsAsciiLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string UrlEncode(std::string_view text) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        if (IsAsciiLetterOrDigit(c)) {
            encoded += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            // High nibble first, then low: a space (0x20) becomes "%20", byte 0xE9 becomes "%E9",
            // and "-" is escaped too, as "%2D".
            encoded += kHexDigits[byte >> 4];
            encoded += kHexDigits[byte & 0xF];
        }
    }
    return encoded;
}

}  // namespace faultra
