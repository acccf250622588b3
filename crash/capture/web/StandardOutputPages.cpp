/*
 * Wraps WriteFile in the listed modules' import tables so that data written to standard output is
 * kept as the last web page. When the options attach the last HTML page, that data is also saved
 * to the last-page file. The system WriteFile then performs the write unchanged. LastScriptPage
 * reads that file back.
 */
#include "crash/capture/web/StandardOutputPages.h"

#include <fstream>
#include <iterator>

#include "base/ExportedProcedure.h"
#include "crash/capture/StartUpFacts.h"
#include "crash/capture/web/LastWebPage.h"
#include "crash/capture/web/WebPage.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/hook/ImportPatches.h"
#include "crash/report/screenshot/AttachmentPaths.h"

namespace faultra {
namespace {

using WriteFileFn = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);

// Resolved from kernel32's exports on first use and cached, so the wrapper reaches the system
// routine directly rather than through an import table.
WriteFileFn SystemWriteFile() {
    static const auto f = base::ExportedProcedure<WriteFileFn>(GetModuleHandleA("kernel32.dll"), "WriteFile");
    return f;
}

bool AttachesLastPage() {
    const TFaultraModuleOptionsEx* options = RuntimeOptions();
    return options && HasBit(options->SendFlags(), AttachLastHtmlPage);
}

// The runtime's own error page, written in one block, is not the program's.
void KeepWritten(const char* data, DWORD size) {
    const std::string page(data, size);
    const std::string ownIdentifier = LastPageIdentifier();
    // Before any error page has been built there is no identifier, and every write is kept.
    if (!ownIdentifier.empty() && page.find(ownIdentifier) != std::string::npos) return;
    KeepLastWebPage(page);
    // The file is truncated each time, so it holds only the latest write.
    if (AttachesLastPage()) std::ofstream(LastHtmlPagePath(), std::ios::binary | std::ios::trunc) << page;
}

BOOL WINAPI WriteFileWrapper(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
    // Only non-empty writes to the current standard output handle are copied; the handle is read
    // on each call, so a redirected output is followed.
    if (data && size && file == GetStdHandle(STD_OUTPUT_HANDLE)) {
        try {
            KeepWritten(static_cast<const char*>(data), size);
        } catch (...) {
            // The program's own write goes on whatever became of the copy.
        }
    }
    // The system routine always runs with the caller's arguments, whether or not copying
    // succeeded.
    return SystemWriteFile()(file, data, size, written, overlapped);
}

}  // namespace

void InstallStandardOutputPages(ImportPatchList& patches, const std::vector<std::string>& modules) {
    void* replaced = nullptr;
    patches.patchModules(modules, "kernel32.dll", true, replaced, reinterpret_cast<void*>(&WriteFileWrapper),
                         "WriteFile");
}

std::string LastScriptPage() {
    // A missing file leaves the stream failed and the two iterators equal, giving an empty string.
    std::ifstream file(LastHtmlPagePath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace faultra
