/*
 * Plans, writes and removes the temporary files of one delivery. DeliveryFilesFor chooses each
 * path from the send flags and the exception's state, and leaves unwanted ones empty. TextToSend
 * picks the report or the whole log, and WriteDeliveryFiles fills the chosen paths.
 * DeleteDeliveryFiles removes them after sending. The same DeliveryFiles value has to pass through
 * these calls, because only its non-empty paths are written and deleted.
 */
#include "crash/capture/delivery/DeliveryFiles.h"

#include <windows.h>

#include <fstream>

#include "crash/capture/ProgramKind.h"
#include "crash/config/LogFile.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/report/screenshot/AttachmentPaths.h"

namespace faultra {
namespace {

constexpr char kThreeLineBreaks[] = "\r\n\r\n\r\n";

std::string LogPath(const ExceptionBeingHandled& exception) { return exception.options->LogFileName(""); }

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

}  // namespace

DeliveryFiles DeliveryFilesFor(const ExceptionBeingHandled& exception) {
    const TFaultraModuleOptionsEx& options = *exception.options;
    const uint16_t flags = options.SendFlags();
    const std::string log = LogPath(exception);
    DeliveryFiles files;
    files.logCopy = LogCopyPath(log);
    // A log kept in the temporary folder would be overwritten by its copy
    // and deleted with it.
    if (lstrcmpiA(files.logCopy.c_str(), log.c_str()) == 0) files.logCopy.clear();
    if (HasBit(flags, AttachXmlCopy)) files.xmlCopy = XmlCopyPath(log);
    if (HasBit(flags, AttachLastHtmlPage) && !exception.lastWebPage.empty()) files.lastHtmlPage = LastHtmlPagePath();
    if (HasBit(flags, AttachScreenshot) && exception.choices.attachScreenshot) files.screenshot = ScreenshotPath();
    // The minidump is attached only when one already exists. The screenshot path is set without a
    // check, and PackAttachments drops it if no file is there.
    if (HasBit(flags, AttachMinidump) && Exists(MinidumpPath())) files.minidump = MinidumpPath();
    files.archive = ArchivePath();
    return files;
}

std::string TextToSend(const ExceptionBeingHandled& exception) {
    const std::string log = LogPath(exception);
    // Falls back to the report itself when the whole log is not asked for, the log path is empty
    // or no log file exists yet.
    if (!HasBit(exception.options->SendFlags(), SendWholeLog) || log.empty() || !Exists(log))
        return exception.reportText;
    try {
        return TLogFile(log, true).WholeText();
    } catch (...) {
        return exception.reportText;  // the log cannot be read now: the report at least
    }
}

void WriteDeliveryFiles(const ExceptionBeingHandled& exception, const DeliveryFiles& files,
                        const std::string& textToSend) {
    if (!files.logCopy.empty()) {
        // Compares the last six characters with the three CRLF pairs, so text already ending with
        // them is not closed twice. Text shorter than six characters is always closed.
        const bool closed =
            textToSend.size() >= 6 && textToSend.compare(textToSend.size() - 6, 6, kThreeLineBreaks) == 0;
        WriteText(files.logCopy, closed ? textToSend : textToSend + kThreeLineBreaks);
    }
    if (!files.lastHtmlPage.empty()) WriteText(files.lastHtmlPage, exception.lastWebPage);
    const std::string log = LogPath(exception);
    // The XML copy is made from the log on disk, not from the text to send, and only when that log
    // file exists.
    if (!files.xmlCopy.empty() && Exists(log)) {
        try {
            TLogFile(log, true).SaveXmlCopy(files.xmlCopy);
        } catch (...) {
            DeleteFileA(files.xmlCopy.c_str());  // half a copy is no copy
        }
    }
}

void DeleteDeliveryFiles(const DeliveryFiles& files) {
    for (const std::string* path : {&files.archive, &files.xmlCopy, &files.logCopy, &files.minidump})
        if (!path->empty()) DeleteFileA(path->c_str());
    // A script's next run, a process of its own, reads its last page from there.
    if (!files.lastHtmlPage.empty() && ThisWebProgram().kind != WebProgramKind::StandardOutputScript)
        DeleteFileA(files.lastHtmlPage.c_str());
}

}  // namespace faultra
