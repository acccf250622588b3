/*
 * Writes a minidump of the faulting thread's state as the report attachment. When a log is kept,
 * it copies that dump beside the log under a name carrying the bug identifier and time, prunes
 * older copies and names the kept copy in the report. DeleteMinidumpAttachment removes only the
 * attachment path, never the kept copies.
 */
#include "crash/capture/handling/MinidumpKeeping.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "crash/capture/handling/ReportComposition.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/report/minidump/MiniDump.h"
#include "crash/report/screenshot/AttachmentPaths.h"

namespace faultra {
namespace {

// "<log without extension>_<bug ID>_<yyyymmddhhnnss>.dmp"
std::string KeptDumpPath(const std::string& logPath, const std::string& bugIdentifier, const SYSTEMTIME& time) {
    const size_t dot = logPath.find_last_of('.');
    const size_t slash = logPath.find_last_of('\\');
    // The extension is cut only when its dot follows the last backslash: "C:\logs\app.log" gives
    // the stem "C:\logs\app".
    const std::string stem =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? logPath.substr(0, dot) : logPath;
    // Fourteen digits, year down to second, each field zero padded.
    char stamp[24];
    std::snprintf(stamp, sizeof stamp, "%04u%02u%02u%02u%02u%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
                  time.wMinute, time.wSecond);
    return stem + "_" + bugIdentifier + "_" + stamp + ".dmp";
}

void DropOldestBeyond(const std::string& keptPath, int keep) {
    const std::string folder = keptPath.substr(0, keptPath.find_last_of('\\') + 1);
    // The pattern keeps the path up to the first underscore after the folder, so
    // "C:\logs\app_ID_stamp.dmp" searches "C:\logs\app_*.dmp"; a log name holding an underscore of
    // its own is cut at that one.
    const std::string pattern = keptPath.substr(0, keptPath.find('_', folder.size())) + "_*.dmp";
    std::vector<std::pair<ULONGLONG, std::string>> dumps;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const ULONGLONG written =
            (static_cast<ULONGLONG>(found.ftLastWriteTime.dwHighDateTime) << 32) | found.ftLastWriteTime.dwLowDateTime;
        dumps.emplace_back(written, folder + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    if (static_cast<int>(dumps.size()) <= keep) return;
    // Sorted by last-write time, then path, and the oldest are deleted until keep remain: 12 found
    // with keep 10 deletes the first two.
    std::sort(dumps.begin(), dumps.end());
    for (size_t i = 0; i + keep < dumps.size(); ++i) DeleteFileA(dumps[i].second.c_str());
}

}  // namespace

void DeleteMinidumpAttachment() { DeleteFileA(MinidumpPath().c_str()); }

void KeepFaultMinidump(ExceptionBeingHandled& exception) {
    const TFaultraModuleOptionsEx& options = *exception.options;
    if (!HasBit(options.SendFlags(), AttachMinidump) || exception.duplicate) return;
    const std::string attachment = MinidumpPath();
    // The attachment is written even when no log is kept; a failed write skips everything after
    // it.
    if (!WriteMiniDump(attachment, exception.thread.id, exception.thread.osRecord, exception.thread.context)) return;
    const std::string logPath = options.SaveLog() ? options.LogFileName("") : std::string();
    if (logPath.empty()) return;
    const std::string kept = KeptDumpPath(logPath, exception.bugIdentifier, exception.time);
    // CopyFileA overwrites a copy of the same name; pruning runs after the copy, so the new dump
    // counts among the kept ones.
    if (!CopyFileA(attachment.c_str(), kept.c_str(), FALSE)) return;
    DropOldestBeyond(kept, kKeptMinidumps);
    InsertIntoReport(exception, InsertedGroup::Minidump, {"File = " + kept});
}

}  // namespace faultra
