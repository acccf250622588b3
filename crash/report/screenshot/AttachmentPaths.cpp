#include "crash/report/screenshot/AttachmentPaths.h"

#include <windows.h>

namespace faultra {

std::string TemporaryFolder() {
    char folder[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length >= sizeof folder) return {};
    std::string path(folder, length);
    if (path.back() != '\\') path += '\\';
    return path;
}

std::string ScreenshotPath() { return TemporaryFolder() + "Screenshot.png"; }

}  // namespace faultra
