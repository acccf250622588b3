/*
 * Sets up and drives dialog tests of the lab. WorkFolder prepares a folder with a fresh options
 * file. Lab starts the lab in that folder, pointed at that options file, so WorkFolder runs first.
 * WaitForCaption polls for a window, and the two text helpers read and count file contents.
 */
#include "tests/crashlab/LabDialogs.h"

#include <fstream>
#include <sstream>

namespace labdialogs {

std::string WorkFolder(const std::string& name, const std::string& options) {
    char current[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof current, current);
    const std::string folder = std::string(current) + "\\" + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    // Removing the settings file and the log makes each run start afresh. An existing folder is
    // kept.
    DeleteFileA((folder + "\\FaultraLog.ini").c_str());
    DeleteFileA((folder + "\\lab.qxf").c_str());
    // A log of its own: an error the lab's log holds already is not offered
    // for sending again.
    std::string log = folder + "\\lab.qxf";
    // Doubles every backslash by inserting one before it and stepping past both, so "C:\x" becomes
    // "C:\\x".
    for (size_t at = 0; (at = log.find('\\', at)) != std::string::npos; at += 2) log.insert(at, 1, '\\');
    std::ofstream(folder + "\\dialog.options", std::ios::binary) << options << "LogLocation = " << log << "\n";
    return folder;
}

std::unique_ptr<testsupport::Program> Lab(const std::string& folder, const std::string& kind, const std::string& more) {
    return std::make_unique<testsupport::Program>(
        FAULTRA_LAB, kind + " --thread plain --options \"" + folder + "\\dialog.options\"" + more, folder);
}

HWND WaitForCaption(const std::function<bool(DWORD pid)>& accepted, const std::string& caption, DWORD timeoutMs) {
    HWND found = nullptr;
    // The handle found on the last poll is returned, so a timeout gives null.
    testsupport::WaitUntil([&] { return (found = testsupport::FindTopLevelByCaption(accepted, caption)) != nullptr; },
                           timeoutMs);
    return found;
}

HWND WaitForCaption(const testsupport::Program& lab, const std::string& caption, DWORD timeoutMs) {
    const DWORD pid = lab.pid();
    return WaitForCaption([pid](DWORD other) { return other == pid; }, caption, timeoutMs);
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // The search resumes one character on, so overlapping matches count: "aaa" holds "aa" twice.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace labdialogs
