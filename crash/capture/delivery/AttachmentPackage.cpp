/*
 * Builds the single archive that a delivery channel attaches. CollectAttachments gathers candidate
 * paths from the options and the delivery files. PackAttachments lets the program's event edit
 * that list, drops paths that name no existing file and zips the rest into the archive path. It
 * deletes that path first, so an archive from an earlier report never survives. SentName gives
 * callers the possibly stamped name a file is sent under.
 */
#include "crash/capture/delivery/AttachmentPackage.h"

#include <windows.h>

#include "base/PlainText.h"
#include "crash/config/Events.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/delivery/ZipWriter.h"
#include "crash/report/screenshot/AttachmentPaths.h"

namespace faultra {
namespace {

std::vector<std::string> CollectAttachments(const ExceptionBeingHandled& exception, const DeliveryFiles& files,
                                            bool forEmail) {
    const TFaultraModuleOptionsEx& options = *exception.options;
    std::vector<std::string> list;
    const std::string& extra = options.ExtraAttachments();
    // Splits the semicolon list. `start <= size` lets the piece after the last ';' be read, and
    // blank pieces are skipped: "a; ;b;" gives a and b.
    for (size_t start = 0; start <= extra.size();) {
        size_t end = extra.find(';', start);
        if (end == std::string::npos) end = extra.size();
        if (std::string path = base::Trimmed(extra.substr(start, end - start)); !path.empty())
            list.push_back(std::move(path));
        start = end + 1;
    }
    // For the web (forEmail false) the log copy is pushed even when its path is empty; that empty
    // entry is removed after the event runs.
    if (!forEmail || (!options.ReportInMessageBody() && !files.logCopy.empty())) list.push_back(files.logCopy);
    for (const std::string* path : {&files.screenshot, &files.lastHtmlPage, &files.xmlCopy, &files.minidump})
        if (!path->empty()) list.push_back(*path);
    return list;
}

// For a bare name find_last_of answers npos, and npos + 1 wraps to 0, so the whole path is kept.
std::string FileNamePart(const std::string& path) { return path.substr(path.find_last_of("\\/:") + 1); }

}  // namespace

std::string SentName(const ExceptionBeingHandled& exception, const std::string& path) {
    return AttachmentName(path, exception.options->SendFlags(), exception.time);
}

std::vector<TReportAttachment> PackAttachments(ExceptionBeingHandled& exception, const DeliveryFiles& files,
                                               bool forEmail, const DeliveryContext& context) {
    std::vector<std::string> list = CollectAttachments(exception, files, forEmail);
    context.runEvent([&] { RaiseAttachedFilesRequest(exception.record, list); });
    std::erase_if(list, [](const std::string& path) {
        return path.empty() || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
    });
    // Deleted before the empty check, so a delivery with nothing to attach never finds an earlier
    // archive at this path.
    DeleteFileA(files.archive.c_str());
    if (list.empty()) return {};
    {
        // The inner scope ends the writer's life before the archive path is handed on.
        TZipWriter archive(files.archive, exception.options->ZipArchivePassword());
        for (const std::string& path : list) archive.AddFile(path, FileNamePart(path));
    }
    return {{files.archive, SentName(exception, files.archive)}};
}

}  // namespace faultra
