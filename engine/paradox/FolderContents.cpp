/*
 * Lists the entries of a folder with the platform's directory calls, then narrows them to file
 * names. ReadFolderEntries does the platform work. ReadFolder keeps only files, and ListFolder
 * turns an unreadable folder into an empty list. RemoveEmptyFolder leaves it to the platform to
 * refuse a folder that still holds entries.
 */
#include "engine/paradox/FolderContents.h"

#include "base/PathPieces.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace engine::paradox {

#ifdef _WIN32

std::optional<std::vector<FolderEntry>> ReadFolderEntries(const std::string& folder) {
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAA found;
    // The trailing wildcard makes the search match every name in the folder.
    HANDLE h = FindFirstFileA(base::JoinPath(folder, "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) {
        // A drive's root has no "." entry: finding nothing there is an empty folder.
        const bool nothingFound = GetLastError() == ERROR_FILE_NOT_FOUND;
        const DWORD attributes = GetFileAttributesA(folder.c_str());
        const bool isFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        if (nothingFound && isFolder) return entries;
        return std::nullopt;
    }
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        const bool isFolder = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        // The size comes in two 32-bit words: the high word is shifted up 32 bits and ORed with
        // the low word, so a file of 5 GiB is sized right.
        const uint64_t size = isFolder ? 0 : uint64_t(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
        entries.push_back({name, isFolder, size});
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return entries;
}

bool RemoveEmptyFolder(const std::string& folder) { return RemoveDirectoryA(folder.c_str()) != 0; }

#else

std::optional<std::vector<FolderEntry>> ReadFolderEntries(const std::string& folder) {
    std::vector<FolderEntry> entries;
    // An empty folder string reads the current folder.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return std::nullopt;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat st;
        // stat follows links, so a link counts as what it points to. An entry whose stat fails is
        // skipped.
        if (name == "." || name == ".." || stat(base::JoinPath(folder, name).c_str(), &st) != 0) continue;
        // Entries that are neither folders nor regular files, such as sockets or devices, are left
        // out.
        if (S_ISDIR(st.st_mode))
            entries.push_back({name, true, 0});
        else if (S_ISREG(st.st_mode))
            entries.push_back({name, false, uint64_t(st.st_size)});
    }
    closedir(dir);
    return entries;
}

bool RemoveEmptyFolder(const std::string& folder) { return rmdir(folder.c_str()) == 0; }

#endif

std::optional<std::vector<std::string>> ReadFolder(const std::string& folder) {
    const auto entries = ReadFolderEntries(folder);
    if (!entries) return std::nullopt;
    std::vector<std::string> names;
    for (const FolderEntry& entry : *entries)
        if (!entry.isFolder) names.push_back(entry.name);
    return names;
}

std::vector<std::string> ListFolder(const std::string& folder) {
    return ReadFolder(folder).value_or(std::vector<std::string>());
}

}  // namespace engine::paradox
