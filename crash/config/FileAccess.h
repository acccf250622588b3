#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace faultra {

// The whole file, opened for reading while writers are kept out.
// A failure raises rtl::EInOutError with the operating system's code.
std::string ReadWholeFile(const std::string& fileName);

// Creates or truncates the file and writes `data`.
void WriteWholeFile(const std::string& fileName, const std::string& data);

#ifdef _WIN32
// A file opened for reading parts of it, writers kept out; failures raise
// rtl::EInOutError with the operating system's code.
class FileReader {
public:
    explicit FileReader(const std::string& fileName);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    uint64_t size() const;
    // `count` bytes from `offset`, fewer where the file ends.
    std::string read(uint64_t offset, size_t count) const;

private:
    void* handle_;
};

// The names of the files (not folders) in `folder` (with its trailing "\")
// that match `pattern`, sorted.
std::vector<std::string> SortedFileNames(const std::string& folder, const std::string& pattern);
#endif

}  // namespace faultra
