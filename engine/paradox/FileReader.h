#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::paradox {

enum class OpenResult { Ok, NotFound, InUse, Failed };

// Read-only access to one file of a table family. The file is opened so that
// no other process may write while we read (Windows refuses the open when a
// writer already holds it), and reads go through a read-ahead window, which
// grows while the reads go on through the file, so that block-by-block walks
// cost no more than a sequential read.
class FileReader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    OpenResult open(const std::string& path);
    void close();
    bool isOpen() const { return handle_ != nullptr; }
    uint64_t size() const { return size_; }

    // Copies up to `count` bytes at `offset`; returns how many exist there.
    size_t readAt(uint64_t offset, void* out, size_t count);
    // The same bytes without a copy: valid until the next call. `count` must
    // not exceed the read-ahead window (256 KiB).
    const uint8_t* view(uint64_t offset, size_t count, size_t& available);

private:
    bool fill(uint64_t offset);
    size_t readDirect(uint64_t offset, uint8_t* out, size_t count);

    void* handle_ = nullptr;
    uint64_t size_ = 0;
    std::vector<uint8_t> window_;
    uint64_t windowOffset_ = 0;
    size_t windowLength_ = 0;
    uint64_t position_ = 0;  // where the next plain read starts
};

}  // namespace engine::paradox
