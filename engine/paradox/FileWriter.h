#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace engine::paradox {

// Writes one new file. Every write of the engine goes through here, so that a
// test can make the disk "fill up" at any byte and check that nothing the
// user had is harmed.
class FileWriter {
public:
    FileWriter() = default;
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    bool create(const std::string& path);  // truncates
    bool open(const std::string& path);    // an existing file, to change in place
    bool write(const void* data, size_t count);
    bool writeAt(uint64_t offset, const void* data, size_t count);
    // Flushes and closes; false when any write failed.
    bool close();
    bool failed() const { return failed_; }

    // Tests only: writes beyond this many more bytes fail as on a full disk;
    // empty lifts the limit.
    static void LimitWrites(std::optional<uint64_t> bytes);

private:
    bool start(const std::string& path, const char* mode);

    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

// File-level operations on the family, with the same injected failures.
bool CopyWholeFile(const std::string& from, const std::string& to);
bool RenameFile(const std::string& from, const std::string& to);  // replaces `to`
bool RemoveFile(const std::string& path);
bool FileExists(const std::string& path);
bool MakeFolder(const std::string& path);

}  // namespace engine::paradox
