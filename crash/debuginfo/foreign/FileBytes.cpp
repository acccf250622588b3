/*
 * Reads a whole file into memory, and derives sibling file names by swapping the extension of a
 * path's last component.
 */
#include "FileBytes.h"

#include <cstdio>

namespace faultra {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    // The length comes from seeking to the end. Any failed step or short read leaves bytes empty
    // and returns false.
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long length = ok ? std::ftell(file) : -1;
    ok = length >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(length));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (!ok) bytes.clear();
    return ok;
}

std::string WithExtension(const std::string& path, const std::string& extension) {
    size_t folderEnd = path.find_last_of("\\/");
    size_t dot = path.rfind('.');
    // A dot before the last slash or backslash belongs to a folder, so "dir.v1/app" gives
    // "dir.v1/app.map".
    if (dot == std::string::npos || (folderEnd != std::string::npos && dot < folderEnd)) return path + extension;
    return path.substr(0, dot) + extension;
}

}  // namespace faultra
