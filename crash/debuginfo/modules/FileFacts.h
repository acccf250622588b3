#pragma once
#include <cstdint>
#include <string>

namespace faultra {

// What the file system and the version information tell of a module's file.
struct ModuleFileFacts {
    std::string description;  // "FileDescription" of the first translation
    std::string version;      // "major.minor.release.build", empty for none or 0.0.0.0
    uint32_t size = 0;        // low 32 bits, 0 when the file is not found
    double writeTime = 0;     // see FileWriteTime
};

ModuleFileFacts ReadModuleFileFacts(const std::string& path);

// The file's last write time in local time, at the two-second precision of
// a file date, as a date-time value (days since 1899-12-30); 0 when the file
// is not found.
double FileWriteTime(const std::string& path);

// Two such times name the same moment (they differ by whole seconds when
// they differ; their floating-point values may not be bit for bit equal).
bool SameFileTime(double a, double b);

}  // namespace faultra
