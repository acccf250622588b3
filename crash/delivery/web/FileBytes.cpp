/*
 * Reads a whole file into a string, giving false instead of raising when the path is missing, is a
 * directory or cannot be read.
 */
#include "crash/delivery/web/FileBytes.h"

#include <windows.h>

#include "crash/config/FileAccess.h"
#include "rtl/Exceptions.h"

namespace faultra {

bool ReadFileBytes(const std::string& path, std::string& bytes) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
    try {
        bytes = ReadWholeFile(path);
        return true;
    } catch (const rtl::Exception&) {
        // No partial content is left behind when the read fails.
        bytes.clear();
        return false;
    }
}

}  // namespace faultra
