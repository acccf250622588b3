/*
 * Expands "%NAME%" references in text. ExpandEnvironmentReferences does the scanning.
 * ReferenceValue looks up the environment variable first, then falls back to the current date,
 * time or folder for the names date, time and cd in any case. The Windows and POSIX helpers share
 * their names, and each returns an empty string when its system call fails or its buffer is too
 * small.
 */
#include "crash/config/EnvironmentReferences.h"

#include <cctype>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#endif

namespace faultra {
namespace {

std::string Lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

#ifdef _WIN32

std::string VariableValue(const std::string& name) {
    // 32767 characters is the largest value Windows allows for an environment variable. When the
    // buffer is too small, the call returns the size it needs; that size is not below the buffer
    // size, so the result is empty.
    char value[32767];
    const DWORD length = GetEnvironmentVariableA(name.c_str(), value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

std::string CurrentDate() {
    char text[128];
    const int length = GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, text, sizeof text);
    // The returned length counts the terminating null, hence the minus one.
    return length > 0 ? std::string(text, length - 1) : std::string();
}

std::string CurrentTime() {
    char text[128];
    const int length = GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, text, sizeof text);
    return length > 0 ? std::string(text, length - 1) : std::string();
}

std::string CurrentFolder() {
    char text[MAX_PATH];
    // When the buffer is too small, the returned length is the size needed, not the size copied,
    // so such a result counts as failure.
    const DWORD length = GetCurrentDirectoryA(sizeof text, text);
    return length > 0 && length < sizeof text ? std::string(text, length) : std::string();
}

#else

std::string VariableValue(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? value : "";
}

std::string LocalTimeText(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[64];
    // strftime returns 0 when the text does not fit, which yields an empty string.
    return std::string(text, std::strftime(text, sizeof text, format, &parts));
}

std::string CurrentDate() { return LocalTimeText("%x"); }
std::string CurrentTime() { return LocalTimeText("%X"); }

std::string CurrentFolder() {
    char text[PATH_MAX];
    // getcwd returns null on failure, including when the path is longer than PATH_MAX.
    return getcwd(text, sizeof text) ? text : "";
}

#endif

std::string ReferenceValue(const std::string& name) {
    std::string value = VariableValue(name);
    // A variable that is set but empty is treated the same as an unset one, so it falls through to
    // the built-in names.
    if (!value.empty()) return value;
    const std::string key = Lowered(name);
    if (key == "date") return CurrentDate();
    if (key == "time") return CurrentTime();
    if (key == "cd") return CurrentFolder();
    return {};
}

bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

std::string ExpandEnvironmentReferences(const std::string& text) {
    std::string result;
    size_t position = 0;
    while (position < text.size()) {
        if (text[position] == '%') {
            // For example, in "%x%" the scan stops at index 2, which is a '%', so "x" is replaced.
            // In "50% off", the '%' is followed by a space, so end stays at position+1 and the '%'
            // is copied as it is.
            size_t end = position + 1;
            while (end < text.size() && IsNameCharacter(text[end])) ++end;
            // The reference must have a non-empty name and a closing '%'. "%%" and an unclosed
            // "%ABC" at the end are copied one character at a time, and scanning restarts at the
            // character after the first '%'.
            if (end > position + 1 && end < text.size() && text[end] == '%') {
                result += ReferenceValue(text.substr(position + 1, end - position - 1));
                position = end + 1;
                continue;
            }
        }
        // Copying a single character, rather than jumping to end, lets a '%' inside an unmatched
        // run still open a later reference.
        result += text[position++];
    }
    return result;
}

}  // namespace faultra
