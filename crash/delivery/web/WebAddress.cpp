/*
 * Splits a configured web address into scheme, credentials, host, path and port. It peels pieces
 * off a working copy: first the port at the end, then the scheme, user, password and host from the
 * front, and the path is what remains. A trailing "/" is added so that the port and host searches
 * have an end mark, and it is dropped again from the path.
 */
#include "crash/delivery/web/WebAddress.h"

#include <cctype>

namespace faultra {

namespace {

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    // For example "  a b \r\n" becomes "a b", and an all-blank text becomes empty.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool IsNameText(const std::string& text) {
    for (const char c : text) {
        // Only letters, digits, '-' and '.' are allowed, so any ':', '/' or '@' rules a text out.
        // An empty text passes.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
    }
    return true;
}

// Takes the text before the first `separator` out of `text`, separator included.
bool TakeBefore(std::string& text, const std::string& separator, std::string& taken) {
    const size_t at = text.find(separator);
    if (at == std::string::npos) return false;
    taken = text.substr(0, at);
    text.erase(0, at + separator.size());
    return true;
}

}  // namespace

bool ParseWebAddress(std::string text, TWebAddress& address) {
    address = {};
    text = Trimmed(text);
    // After this the last character is always '/', so the digit scan below starts on a non-digit
    // and the host search always finds a slash.
    if (text.empty() || text.back() != '/') text += '/';

    size_t digits = text.size() - 1;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) --digits;
    if (digits < text.size() - 1 && digits > 0 && text[digits - 1] == ':') {
        const std::string number = text.substr(digits, text.size() - 1 - digits);
        // The number may have at most nine digits, so stoi cannot overflow an int. This is the
        // only way the parse returns false.
        if (number.size() > 9) return false;
        address.port = std::stoi(number);
        address.hasPort = true;
        text.erase(digits - 1, number.size() + 1);
    }
    const size_t schemeEnd = text.find("://");
    // A scheme is taken only when everything before "://" is name text, so a "://" that appears
    // later in the path is left alone.
    if (schemeEnd != std::string::npos && IsNameText(text.substr(0, schemeEnd))) {
        TakeBefore(text, "://", address.scheme);
    }
    // Everything before the first ':' becomes the user, and everything before the next '@' becomes
    // the password. For example "bob:pw@host/p/" gives user "bob" and password "pw". When either
    // mark is missing, its field stays empty.
    TakeBefore(text, ":", address.user);
    TakeBefore(text, "@", address.password);
    const size_t slash = text.find('/');
    // The host is taken only when all the text before the first slash is name text. Otherwise the
    // whole remainder becomes the path.
    if (slash != std::string::npos && IsNameText(text.substr(0, slash))) TakeBefore(text, "/", address.host);
    // This drops the trailing slash. For example "host/p/" ends with host "host" and path "p".
    address.path = text.substr(0, text.size() - 1);
    return true;
}

}  // namespace faultra
