/*
 * Extracts every entry of a ZIP archive into a folder with minizip. The walk stops at the first
 * entry that cannot be read, opened, decrypted or written, and then no names are returned at all.
 */
#include "crash/delivery/ZipReader.h"

#include <minizip/unzip.h>

#include <fstream>

namespace faultra {
namespace {

bool ExtractCurrent(unzFile archive, const std::string& password, const std::string& path) {
    // An empty password opens the entry unencrypted.
    if (unzOpenCurrentFilePassword(archive, password.empty() ? nullptr : password.c_str()) != UNZ_OK) return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    char buffer[65536];
    int read = 0;
    while ((read = unzReadCurrentFile(archive, buffer, sizeof buffer)) > 0) file.write(buffer, read);
    // A wrong password or damaged data shows as a CRC error when closing.
    return unzCloseCurrentFile(archive) == UNZ_OK && read == 0 && file.good();
}

}  // namespace

std::vector<std::string> ExtractArchive(const std::string& archivePath, const std::string& password,
                                        const std::string& folder) {
    std::vector<std::string> names;
    const unzFile archive = unzOpen(archivePath.c_str());
    if (archive == nullptr) return names;
    bool whole = true;
    for (int status = unzGoToFirstFile(archive); whole && status == UNZ_OK; status = unzGoToNextFile(archive)) {
        char name[260];
        unz_file_info info;
        whole = unzGetCurrentFileInfo(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK &&
                ExtractCurrent(archive, password, folder + name);
        if (whole) names.emplace_back(name);
    }
    unzClose(archive);
    // Files already written stay on disk; only the list is emptied.
    if (!whole) names.clear();
    return names;
}

}  // namespace faultra
