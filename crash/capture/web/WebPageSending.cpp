/*
 * Sends the error page back the way the web program takes its requests. A server extension answers
 * through the ISAPI server, a standard-output script through one write to standard output, and a
 * file script by writing into its output file. Every path uses the header from WebPageHeader and
 * returns false when nothing was sent.
 */
#include "crash/capture/web/WebPageSending.h"

#include <windows.h>

#include <stdexcept>

#include "crash/capture/Warnings.h"
#include "crash/capture/web/ExtensionRequest.h"

namespace faultra {
namespace {

// Header and page in one write: the standard-output wrapper knows the
// runtime's own page by its identifier.
bool WriteToStandardOutput(const std::string& response) {
    // A null or invalid handle means the process has no standard output to write to.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    // A short write counts as failure, as does a failed call.
    if (output && output != INVALID_HANDLE_VALUE &&
        WriteFile(output, response.data(), static_cast<DWORD>(response.size()), &written, nullptr) &&
        written == response.size())
        return true;
    RecordWarning(TFaultraLogErrorCode::ShowError, "CGI: Cannot write in the ouput file.");
    return false;
}

// At the start of the output file, created when missing.
bool WriteToOutputFile(const std::string& path, const std::string& response) {
    try {
        // OPEN_ALWAYS keeps an existing file without truncating it, so the response overwrites its
        // start and any longer old content stays after it.
        const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        // Both throws land in the catch below, which records a single warning.
        if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("The output file cannot be opened.");
        DWORD written = 0;
        const bool whole = WriteFile(file, response.data(), static_cast<DWORD>(response.size()), &written, nullptr) &&
                           written == response.size();
        CloseHandle(file);
        if (!whole) throw std::runtime_error("The output file cannot be written.");
        return true;
    } catch (...) {
        Warning(TFaultraLogErrorCode::ShowError, "WinCGI");
        return false;
    }
}

}  // namespace

std::string WebPageHeader(WebProgramKind kind, size_t size) {
    std::string header;
    // Only the two script kinds get a Status line. Example: size 120 for a script gives "Status:
    // 200 Error", then Content-Type, "Content-Length: 120", "Content:" and a blank line.
    if (kind == WebProgramKind::StandardOutputScript || kind == WebProgramKind::FileScript)
        header = "Status: 200 Error\r\n";
    return header + "Content-Type: text/html\r\nContent-Length: " + std::to_string(size) + "\r\nContent:\r\n\r\n";
}

bool SendWebPage(const WebProgram& program, DWORD threadId, const std::string& page) {
    const std::string header = WebPageHeader(program.kind, page.size());
    switch (program.kind) {
        case WebProgramKind::ServerExtension:
            return AnswerExtensionRequest(threadId, header, page);
        case WebProgramKind::StandardOutputScript:
            return WriteToStandardOutput(header + page);
        case WebProgramKind::FileScript:
            return WriteToOutputFile(program.outputFile, header + page);
        case WebProgramKind::None:
            break;
    }
    // WebProgramKind::None, or any kind not listed, sends nothing.
    return false;
}

}  // namespace faultra
