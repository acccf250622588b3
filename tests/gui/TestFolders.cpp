/*
 * Deletes a folder tree depth-first: it recurses into subfolders, deletes files, then removes each
 * folder once it is empty.
 */
#include "TestFolders.h"

#include <windows.h>

namespace testsupport {

void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            // Skipping these entries avoids recursing into the folder itself or its parent.
            if (name == "." || name == "..") continue;
            const std::string path = folder + "\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                // Clears the read-only attribute first, since DeleteFileA fails on read-only
                // files.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    // Also runs when the folder is missing; failures here are not reported.
    RemoveDirectoryA(folder.c_str());
}

}  // namespace testsupport
