/*
 * Finds where the log file goes and makes sure it can be used there. LogFileName builds the path
 * from the module name and the configured location, creates its folder, then calls
 * CheckPathWithFallback, which expands environment references, probes the file with FileUsable
 * and, failing that, moves it into a per-program folder under the user's application data, or
 * under the Windows folder on 9x. The path helpers split at the last backslash, slash or colon,
 * and count a dot as an extension only within the file name.
 */
#include "crash/config/LogFilePath.h"

#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "crash/config/EnvironmentReferences.h"
#include "crash/config/ModuleOptionsEx.h"

namespace faultra {
namespace {

std::string FolderOf(const std::string& path) {
    // The folder keeps its separator and a colon counts as one, so "C:log.qxf" gives "C:"; a path
    // with no separator has an empty folder.
    const size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) { return path.substr(FolderOf(path).size()); }

std::string WithExtension(const std::string& path, const std::string& extension) {
    const size_t dot = path.find_last_of('.');
    // A dot inside the folder part is no extension: "a.b\log" becomes "a.b\log.qxf"; an empty
    // extension strips the current one.
    const bool hasExtension = dot != std::string::npos && dot >= FolderOf(path).size();
    return (hasExtension ? path.substr(0, dot) : path) + extension;
}

std::string ExtensionOf(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < FolderOf(path).size()) return {};
    std::string extension = path.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

std::string WithBackslash(const std::string& folder) {
    return folder.empty() || folder.back() == '\\' ? folder : folder + "\\";
}

bool FileUsable(const std::string& path, bool mustExist) {
    if (mustExist) {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        CloseHandle(file);
        return true;
    }
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return true;
    }
    // Any failure other than a missing file, such as denied access or a sharing conflict, rules
    // this place out.
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    // Whether it could be made is tried on a name of this thread's own: a
    // file made and removed under the log's name would remove the log
    // another process writes there meanwhile.
    const std::string probe =
        path + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetCurrentThreadId()) + ".probe";
    file = CreateFileA(probe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// GetVersion sets its top bit only on the 9x line of Windows.
bool IsWindows9x() { return (GetVersion() & 0x80000000u) != 0; }

std::string DataFolder() {
    char folder[MAX_PATH] = "";
    if (IsWindows9x()) {
        GetWindowsDirectoryA(folder, sizeof folder);
        return WithBackslash(folder) + "FaultraLog";
    }
    if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, folder)) && folder[0]) {
        return WithBackslash(folder) + "FaultraLog";
    }
    // A length at or above the buffer size means the value did not fit.
    const DWORD length = GetEnvironmentVariableA("AppData", folder, sizeof folder);
    if (length > 0 && length < sizeof folder) return WithBackslash(folder) + "FaultraLog";
    // With no folder found, a folder at the root of the current drive is used.
    return "\\FaultraLog";
}

std::string ProgramName() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    return WithExtension(FileNameOf(path), "");
}

}  // namespace

bool ForceFolders(const std::string& folder) {
    std::string path = folder;
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    // An empty path or a bare drive such as "C:" needs no creating.
    if (path.empty() || path.back() == ':') return true;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // An existing file of that name cannot serve as the folder.
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const std::string parent = FolderOf(path);
    // FolderOf keeps the trailing separator, which the recursive call strips: "C:\a\b" climbs to
    // "C:\a\" and then "C:\", which ends as "C:".
    if (!parent.empty() && parent != path && !ForceFolders(parent)) return false;
    // A folder another process creates in the meantime still counts as success.
    return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool CheckPathWithFallback(std::string& path, bool programSubfolder, bool mustExist) {
    // The expanded path is written back even when both places fail.
    path = ExpandEnvironmentReferences(path);
    if (FileUsable(path, mustExist)) return true;
    std::string folder = DataFolder();
    if (programSubfolder) folder += "\\" + ProgramName();
    if (!ForceFolders(folder)) return false;
    const std::string fallback = folder + "\\" + FileNameOf(path);
    if (!FileUsable(fallback, mustExist)) return false;
    path = fallback;
    return true;
}

std::string ComputerNameForFileName() {
    char name[17] = "";
    DWORD length = sizeof name;
    if (!GetComputerNameA(name, &length)) return {};
    std::string text(name, length);
    // Characters that Windows forbids in file names become underscores.
    std::replace_if(
        text.begin(), text.end(),
        [](char c) { return std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos; }, '_');
    return text;
}

std::string TFaultraModuleOptionsEx::LogFileName(const std::string& fileName) const {
    std::string name = fileName;
    if (name.empty()) {
        name = ModuleFileName();
        // Every ".vshost" is removed, so "app.vshost.exe" gives "app.exe".
        for (size_t found; (found = name.find(".vshost")) != std::string::npos;) name.erase(found, 7);
    }
    name = WithExtension(name, ".qxf");
    std::string path;
    // A location ending in .qxf names the file itself; any other location is a folder, and an
    // empty one means the module's own folder.
    if (ExtensionOf(LogLocation()) == ".qxf") {
        path = LogLocation();
    } else {
        const std::string folder = LogLocation().empty() ? FolderOf(name) : LogLocation();
        path = WithBackslash(folder) + FileNameOf(name);
    }
    // Created first so that probing for a new file in that folder can succeed.
    ForceFolders(FolderOf(ExpandEnvironmentReferences(path)));
    if (!CheckPathWithFallback(path, true, false)) return {};
    if (HasBit(LogFlags(), ComputerNameInLogName)) {
        const std::string stem = WithExtension(path, "");
        // The computer name goes before the extension: "C:\Logs\app.qxf" on PC1 becomes
        // "C:\Logs\app_PC1.qxf".
        path = stem + "_" + ComputerNameForFileName() + path.substr(stem.size());
    }
    return path;
}

}  // namespace faultra
