/*
 * Builds the paths of the files a report attaches, all in the user's temporary folder. It also
 * builds the names they are sent under, stamped with computer name and exception time when the
 * send flags ask.
 */
#include "crash/report/screenshot/AttachmentPaths.h"

#include <cstdio>

#include "crash/config/LogFilePath.h"
#include "crash/config/OptionValues.h"

namespace faultra {
namespace {

// Without a separator npos + 1 wraps to 0 and the whole string is kept. "C:\Logs\app.log" gives
// "app.log", and a trailing separator gives "".
std::string FileNamePart(const std::string& path) { return path.substr(path.find_last_of("\\/:") + 1); }

// Inserts `stamp` before the name's extension.
std::string Stamped(const std::string& name, const std::string& stamp) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return name + stamp;
    return name.substr(0, dot) + stamp + name.substr(dot);
}

}  // namespace

std::string TemporaryFolder() {
    char folder[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    // A too-small buffer makes the call return the size needed. So an over-long folder, like a
    // failure, gives "", and the paths become bare file names.
    if (length == 0 || length >= sizeof folder) return {};
    std::string path(folder, length);
    if (path.back() != '\\') path += '\\';
    return path;
}

std::string ScreenshotPath() { return TemporaryFolder() + "Screenshot.png"; }

std::string LogCopyPath(const std::string& logPath) {
    const std::string name = FileNamePart(logPath);
    return name.empty() ? std::string() : TemporaryFolder() + name;
}

std::string XmlCopyPath(const std::string& logPath) {
    std::string name = FileNamePart(logPath);
    if (name.empty()) return {};
    const size_t dot = name.rfind('.');
    // Both "app.log" and "app" become "app.xml".
    if (dot != std::string::npos) name.erase(dot);
    return TemporaryFolder() + name + ".xml";
}

std::string LastHtmlPagePath() { return TemporaryFolder() + "LastHTMLPage.html"; }

std::string MinidumpPath() { return TemporaryFolder() + "Minidump.dmp"; }

std::string ArchivePath() { return TemporaryFolder() + "BugReport.zip"; }

std::string AttachmentName(const std::string& path, uint16_t sendFlags, const SYSTEMTIME& exceptionTime) {
    std::string name = FileNamePart(path);
    // Both stamps go before the extension, the computer first: "app.log" becomes
    // "app__PC__yyyymmddhhnnss.log".
    if (HasBit(sendFlags, StampAttachmentComputer)) name = Stamped(name, "__" + ComputerNameForFileName());
    if (HasBit(sendFlags, StampAttachmentTime)) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "__%04u%02u%02u%02u%02u%02u", exceptionTime.wYear, exceptionTime.wMonth,
                      exceptionTime.wDay, exceptionTime.wHour, exceptionTime.wMinute, exceptionTime.wSecond);
        name = Stamped(name, stamp);
    }
    return name;
}

}  // namespace faultra
