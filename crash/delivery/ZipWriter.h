#pragma once
#include <string>

namespace faultra {

// A ZIP archive being written. Entries are deflated at the highest level and,
// when a password is given, encrypted with the traditional PKWARE scheme.
class TZipWriter {
public:
    // Replaces any file at the path with a new, empty archive.
    TZipWriter(const std::string& archivePath, std::string password);
    // Closes the archive; it is valid even when no entry was added.
    ~TZipWriter();
    TZipWriter(const TZipWriter&) = delete;
    TZipWriter& operator=(const TZipWriter&) = delete;

    // Adds the file under the given name with its local last-write time. A file
    // that cannot be read completely is left out; the archive stays usable.
    void AddFile(const std::string& filePath, const std::string& nameInArchive);

private:
    void* zip_;
    std::string password_;
};

}  // namespace faultra
