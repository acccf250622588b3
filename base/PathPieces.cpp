/*
 * Splits paths at their last slash or backslash, and joins a folder and a name with at most one
 * separator between them.
 */
#include "base/PathPieces.h"

namespace base {
namespace {

size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

}  // namespace

std::string FolderOf(const std::string& path) {
    const size_t at = LastSeparator(path);
    // A path with no separator has no folder: "VENDAS.DB" gives "".
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

std::string FileNameOf(const std::string& path) {
    const size_t at = LastSeparator(path);
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string BaseNameOf(const std::string& path) {
    const std::string name = FileNameOf(path);
    return name.substr(0, name.find_last_of('.'));
}

std::string ExtensionOf(const std::string& path) {
    const std::string name = FileNameOf(path);
    const size_t dot = name.find_last_of('.');
    // Taken from the file name, so a dot in a folder is ignored: "C:\A.B\FILE" gives "".
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string WithoutExtension(const std::string& path) { return path.substr(0, path.size() - ExtensionOf(path).size()); }

char PathSeparator() {
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    // A folder that already ends in either separator gets none added: "C:\" and "X.DB" give
    // "C:\X.DB".
    return last == '/' || last == '\\' ? folder + name : folder + PathSeparator() + name;
}

}  // namespace base
