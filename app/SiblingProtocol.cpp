/*
 * Finds the synchroniser's window by its class, writes the marker file that asks it to close, and
 * starts its executable again. The form calls the first two on activation and the last on close.
 */
#include "app/SiblingProtocol.h"

#include <windows.h>

#include "rtl/Exceptions.h"

namespace app {
namespace {

constexpr char kMarkerText[] = "Favor fechar o SARVO\r\n";

}  // namespace

// Only the window class is matched; the title is not checked.
bool SiblingWindowExists() { return FindWindowA(kSiblingWindowClass, nullptr) != nullptr; }

void WriteSiblingMarker(const std::string& path) {
    // CREATE_ALWAYS truncates an existing marker. Share mode 0 keeps other processes from opening
    // the file while it is being written.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw rtl::EInOutError(GetLastError());
    DWORD written = 0;
    // The terminating zero is left out, so the file holds only the line's characters.
    const DWORD size = sizeof kMarkerText - 1;
    const bool ok = WriteFile(file, kMarkerText, size, &written, nullptr) && written == size;
    // The error is read before CloseHandle, which can change the thread's last error.
    const DWORD error = ok ? 0 : GetLastError();
    CloseHandle(file);
    // A short write that reports no system error still raises, with 101.
    if (!ok) throw rtl::EInOutError(error ? error : 101);
}

void RestartSibling(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // A missing path or a directory returns without starting anything.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    // Started in its own folder, as it is when started normally.
    const std::string folder = path.substr(0, path.find_last_of('\\'));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    // The path is quoted so that one containing spaces stays a single argument.
    std::string commandLine = "\"" + path + "\"";
    if (CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                       &startup, &process)) {
        // Both handles are closed at once; the program does not wait for the started process.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

}  // namespace app
