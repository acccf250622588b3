/*
 * Stores an archive that could not be sent in a folder and keeps that folder small. KeepPackage
 * moves the archive under a free name found by FreeName. It then deletes the oldest archives by
 * sorted name beyond ten.
 */
#include "crash/capture/delivery/KeptPackages.h"

#include <windows.h>

#include <vector>

#include "crash/config/FileAccess.h"

namespace faultra {
namespace {

constexpr size_t kKeptArchives = 10;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string FreeName(const std::string& folder, const std::string& name) {
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    std::string path = folder + name;
    // With report.zip and report_2.zip taken, the loop tries report_2.zip and then settles on
    // report_3.zip. A name without a dot gets the number at its end.
    for (int number = 2; Exists(path); ++number) path = folder + stem + "_" + std::to_string(number) + extension;
    return path;
}

}  // namespace

void KeepPackage(const std::string& archive, const std::string& folder, const std::string& name) {
    std::string target = folder;
    if (!target.empty() && target.back() != '\\') target += '\\';
    // When the move fails, nothing in the folder is deleted.
    if (!MoveFileA(archive.c_str(), FreeName(target, name).c_str())) return;
    const std::vector<std::string> names = SortedFileNames(target, "*.zip");
    // Deletes the first names.size() minus ten entries, clearing read-only first because
    // DeleteFileA refuses read-only files. With 12 zips, i runs over 0 and 1.
    for (size_t i = 0; i + kKeptArchives < names.size(); ++i) {
        const std::string path = target + names[i];
        SetFileAttributesA(path.c_str(), GetFileAttributesA(path.c_str()) & ~FILE_ATTRIBUTE_READONLY);
        DeleteFileA(path.c_str());
    }
}

}  // namespace faultra
