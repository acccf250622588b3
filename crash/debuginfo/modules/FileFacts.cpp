/*
 * Gathers a module file's size, last write time and version resource through Win32 calls. Write
 * times are turned into local time, rounded through a DOS date-time to two-second precision, and
 * expressed as days since 1899-12-30, so SameFileTime can compare them.
 */
#include "crash/debuginfo/modules/FileFacts.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace faultra {
namespace {

// FILETIME counts 100 ns from 1601-01-01, 109205 days before 1899-12-30.
constexpr double kTicksPerDay = 864000000000.0;
constexpr double kDaysFrom1601To1899 = 109205.0;

// The DOS date-time round trip drops anything finer than a file date holds. Any failed step
// returns 0, the same value as a missing file. Example: ticks of exactly one day give 1 - 109205.
double DateTimeOf(const FILETIME& written) {
    FILETIME local{};
    WORD date = 0, time = 0;
    FILETIME rounded{};
    if (!FileTimeToLocalFileTime(&written, &local) || !FileTimeToDosDateTime(&local, &date, &time) ||
        !DosDateTimeToFileTime(date, time, &rounded))
        return 0;
    // Joins the two 32-bit halves into one 100 ns tick count.
    const uint64_t ticks = uint64_t{rounded.dwHighDateTime} << 32 | rounded.dwLowDateTime;
    return static_cast<double>(ticks) / kTicksPerDay - kDaysFrom1601To1899;
}

// Only the first match's data is needed, so the search handle is closed at once.
bool FindFile(const std::string& path, WIN32_FIND_DATAA& found) {
    const HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

// Leaves the facts untouched when the file has no version resource.
void ReadVersionInformation(const std::string& path, ModuleFileFacts& facts) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0) return;
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data())) return;

    void* value = nullptr;
    UINT length = 0;
    // "\\" yields the fixed file info, and its length is checked before the cast.
    if (VerQueryValueA(data.data(), "\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        char text[48];
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS),
                      LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
        if (std::strcmp(text, "0.0.0.0") != 0) facts.version = text;
    }
    // Only the first translation pair is used. Example: 0x0409 and 0x04b0 give the key
    // "\\StringFileInfo\\040904b0\\FileDescription".
    if (VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", &value, &length) && length >= 4) {
        const auto* translation = static_cast<const WORD*>(value);
        char key[64];
        std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\FileDescription", translation[0], translation[1]);
        // The length counts the terminator: an empty description has 1.
        if (VerQueryValueA(data.data(), key, &value, &length) && length > 1)
            facts.description.assign(static_cast<const char*>(value), strnlen(static_cast<const char*>(value), length));
    }
}

// Times that differ at all differ by whole seconds, so half a second only absorbs floating-point
// rounding.
constexpr double kHalfSecondInDays = 0.5 / 86400;

}  // namespace

bool SameFileTime(double a, double b) { return std::fabs(a - b) < kHalfSecondInDays; }

double FileWriteTime(const std::string& path) {
    WIN32_FIND_DATAA found{};
    return FindFile(path, found) ? DateTimeOf(found.ftLastWriteTime) : 0;
}

ModuleFileFacts ReadModuleFileFacts(const std::string& path) {
    ModuleFileFacts facts;
    WIN32_FIND_DATAA found{};
    if (FindFile(path, found)) {
        // Only the low 32 bits of the size are kept.
        facts.size = found.nFileSizeLow;
        facts.writeTime = DateTimeOf(found.ftLastWriteTime);
    }
    // The version resource is read even when the find failed.
    ReadVersionInformation(path, facts);
    return facts;
}

}  // namespace faultra
