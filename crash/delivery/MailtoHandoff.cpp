/*
 * Hands a report to the program registered for mailto links by starting it with a mailto URL on
 * its command line. MailtoEncode percent-escapes the subject and body. MailtoCommandLine puts the
 * URL in place of each "%1" of the registered command and shortens the body to fit. SendByMailto
 * starts the program, brings its main window to the top and waits for it to end.
 */
#include "crash/delivery/MailtoHandoff.h"

#include <windows.h>

#include "crash/config/EnvironmentReferences.h"
#include "crash/delivery/ProcessMainWindow.h"
#include "crash/delivery/SystemMessage.h"
#include "crash/report/system/Registry.h"

namespace faultra {
namespace {

// The longest command line a process can be started with, its end excluded.
constexpr size_t kCommandLineRoom = 32766;

bool StaysAsIs(unsigned char byte) {
    return byte == '-' || (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= 'a' && byte <= 'z') || byte >= 0x80;
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // Counts non-overlapping matches, so "%1%1" holds 2.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

std::string ReplacedAll(std::string text, const std::string& part, const std::string& by) {
    // Searching on after the inserted text keeps a replacement that itself holds the part from
    // being replaced again, which would never end.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + by.size()))
        text.replace(at, part.size(), by);
    return text;
}

}  // namespace

std::string MailtoEncode(const std::string& text) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (StaysAsIs(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kDigits[byte >> 4];
            encoded += kDigits[byte & 15];
        }
    }
    return encoded;
}

std::string MailtoCommandLine(const std::string& command, const std::string& recipients, const std::string& subject,
                              const std::string& body) {
    const std::string head = "mailto:" + recipients + "?Subject=" + MailtoEncode(subject) + "&Body=";
    std::string encodedBody = MailtoEncode(body);
    const size_t uses = Occurrences(command, "%1");
    // This is the command's length with each "%1" swapped for the head. A 40-character command
    // with one "%1" and a 60-character head gives 98, leaving 32668 for the body.
    const size_t fixed = command.size() - 2 * uses + head.size() * uses;
    if (uses > 0 && fixed + encodedBody.size() * uses > kCommandLineRoom) {
        // With several uses, each copy of the body gets an equal share. When the fixed part alone
        // is too long, the body is dropped entirely.
        size_t room = fixed < kCommandLineRoom ? (kCommandLineRoom - fixed) / uses : 0;
        // Never half an escape.
        if (room >= 1 && encodedBody[room - 1] == '%')
            room -= 1;
        else if (room >= 2 && encodedBody[room - 2] == '%')
            room -= 2;
        // With room 10 and a "%" at index 8, room becomes 8, so an escape like "%2C" is never
        // split.
        encodedBody.resize(room);
    }
    return ReplacedAll(command, "%1", head + encodedBody);
}

bool SendByMailto(const std::string& recipients, const std::string& subject, const std::string& body,
                  TDeliveryProgress& progress) {
    const std::string command =
        ExpandEnvironmentReferences(RegistryText(HKEY_CLASSES_ROOT, "mailto\\shell\\open\\command", ""));
    // CreateProcessA may write into the command line, so it gets a modifiable copy.
    std::string commandLine = MailtoCommandLine(command, recipients, subject, body);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWMAXIMIZED;
    PROCESS_INFORMATION process{};
    if (command.empty() ||
        !CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process)) {
        // With no registered command, the warning carries the system's file-not-found message.
        const DWORD error = command.empty() ? ERROR_FILE_NOT_FOUND : GetLastError();
        progress.Warning(TFaultraLogErrorCode::EmailShellError, SystemMessage(static_cast<int>(error)));
        return false;
    }
    // Waits up to 10 seconds for the program to take input, then 2 more for its window to appear,
    // before making that window topmost.
    WaitForInputIdle(process.hProcess, 10000);
    Sleep(2000);
    if (HWND window = ProcessMainWindow(process.dwProcessId))
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    DWORD exitCode = 0;
    // The wait has no limit: this returns only once the program has ended or the wait itself
    // fails.
    const bool ended = WaitForSingleObject(process.hProcess, INFINITE) != WAIT_FAILED &&
                       GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ended;
}

}  // namespace faultra
