#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace faultra {

// The files a sent report carries live in the user's temporary folder under
// fixed names, and are deleted once the report has gone.

// The user's temporary folder as the system gives it, with its trailing "\".
std::string TemporaryFolder();
// Where the screenshot is written before it is packed for sending.
std::string ScreenshotPath();
// The copy of the text sent, under the log file's own name; empty without a log path.
std::string LogCopyPath(const std::string& logPath);
// The log's XML copy: the log's name with ".xml"; empty without a log path.
std::string XmlCopyPath(const std::string& logPath);
std::string LastHtmlPagePath();
std::string MinidumpPath();
std::string ArchivePath();

// The name a file is sent under: its file name, stamped with the computer's
// name and then with the exception's time ("yyyymmddhhnnss") when `SendFlags`
// ask for it.
std::string AttachmentName(const std::string& path, uint16_t sendFlags, const SYSTEMTIME& exceptionTime);

}  // namespace faultra
