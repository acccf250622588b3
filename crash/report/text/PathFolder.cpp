/*
 * Cuts a path to its folder: C:\Dir\a.dll gives C:\Dir, C:\a.dll gives C:\, C:a.dll gives C:, and
 * a name without separator gives empty.
 */
#include "crash/report/text/PathFolder.h"

namespace faultra {

std::string PathFolder(std::string_view path) {
    if (path.substr(0, 4) == "\\??\\") path.remove_prefix(4);
    const size_t separator = path.find_last_of("\\:");
    if (separator == std::string_view::npos) return {};
    const bool keepSeparator = path[separator] == ':' || (separator > 0 && path[separator - 1] == ':');
    return std::string(path.substr(0, keepSeparator ? separator + 1 : separator));
}

}  // namespace faultra
