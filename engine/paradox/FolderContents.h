#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::paradox {

struct FolderEntry {
    std::string name;  // not a path
    bool isFolder = false;
    uint64_t size = 0;  // bytes of a file; 0 for a folder
};

// What a folder holds, "." and ".." left out; nothing when the folder is
// missing or cannot be read (an empty folder gives an empty list).
std::optional<std::vector<FolderEntry>> ReadFolderEntries(const std::string& folder);

// Names of the plain files in a folder; nothing when it cannot be read.
std::optional<std::vector<std::string>> ReadFolder(const std::string& folder);
// The same, with a folder that cannot be read taken as empty.
std::vector<std::string> ListFolder(const std::string& folder);

// Removes a folder that holds nothing.
bool RemoveEmptyFolder(const std::string& folder);

}  // namespace engine::paradox
