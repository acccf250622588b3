/*
 * Writes family files through a stdio stream with a large buffer, and provides whole-file copy,
 * rename, remove, existence and folder-making operations. A process-wide optional byte budget, set
 * by LimitWrites, is drawn on by each write and writeAt. A failed write makes the writer fail from
 * then on: later writes are refused and close reports the failure.
 */
#include "engine/paradox/FileWriter.h"

#include <cerrno>
#include <vector>

#include "engine/paradox/FileReader.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace engine::paradox {

namespace {

// A function-local static, so the budget exists before its first use; empty means no limit.
std::optional<uint64_t>& WriteBudget() {
    static std::optional<uint64_t> budget;
    return budget;
}

// Takes `count` bytes from the injected budget; false when it runs out.
bool Spend(size_t count) {
    auto& budget = WriteBudget();
    if (!budget) return true;
    // A write larger than what remains fails whole and uses the budget up. With 10 bytes left, a
    // 16-byte write fails and leaves 0, so every later write fails too.
    if (*budget < count) {
        *budget = 0;
        return false;
    }
    *budget -= count;
    return true;
}

}  // namespace

void FileWriter::LimitWrites(std::optional<uint64_t> bytes) { WriteBudget() = bytes; }

FileWriter::~FileWriter() {
    if (file_) std::fclose(file_);
}

bool FileWriter::create(const std::string& path) { return start(path, "wb"); }

bool FileWriter::open(const std::string& path) { return start(path, "r+b"); }

bool FileWriter::start(const std::string& path, const char* mode) {
    // Starting again drops any earlier file without checking its close, and clears failed_ when
    // the new open succeeds.
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), mode);
    failed_ = !file_;
    // Blocks are small; few large writes cost far less, above all under Wine.
    if (file_) std::setvbuf(file_, nullptr, _IOFBF, 256 * 1024);
    return file_ != nullptr;
}

bool FileWriter::write(const void* data, size_t count) {
    if (!file_ || failed_) return false;
    // Spend runs first, so when the budget runs out none of this call's bytes reach the stream.
    failed_ = !Spend(count) || std::fwrite(data, 1, count, file_) != count;
    return !failed_;
}

bool FileWriter::writeAt(uint64_t offset, const void* data, size_t count) {
    if (!file_ || failed_) return false;
#ifdef _WIN32
    failed_ = _fseeki64(file_, int64_t(offset), SEEK_SET) != 0;
#else
    failed_ = fseeko(file_, off_t(offset), SEEK_SET) != 0;
#endif
    // A failed seek marks the writer failed, the same as a failed write.
    return !failed_ && write(data, count);
}

bool FileWriter::close() {
    if (!file_) return false;
    // fclose flushes the buffer, so a full disk may show only here. An earlier failure is kept
    // even when the close succeeds.
    failed_ = (std::fclose(file_) != 0) || failed_;
    file_ = nullptr;
    return !failed_;
}

bool CopyWholeFile(const std::string& from, const std::string& to) {
    FileReader in;
    if (in.open(from) != OpenResult::Ok) return false;
    FileWriter out;
    if (!out.create(to)) return false;
    std::vector<uint8_t> buffer(256 * 1024);
    for (uint64_t at = 0; at < in.size();) {
        const size_t got = in.readAt(at, buffer.data(), buffer.size());
        // A read of 0 bytes before the recorded size means a read failed or the file shrank.
        // Either way, the partial copy is removed.
        if (got == 0 || !out.write(buffer.data(), got)) {
            out.close();
            RemoveFile(to);
            return false;
        }
        at += got;
    }
    if (out.close()) return true;
    RemoveFile(to);
    return false;
}

bool RenameFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
    // MOVEFILE_REPLACE_EXISTING makes this replace `to`, the same as std::rename does on POSIX.
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

bool RemoveFile(const std::string& path) {
#ifdef _WIN32
    return DeleteFileA(path.c_str()) != 0;
#else
    return unlink(path.c_str()) == 0;
#endif
}

bool FileExists(const std::string& path) {
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
#else
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
#endif
}

bool MakeFolder(const std::string& path) {
#ifdef _WIN32
    // A folder that already exists counts as made.
    return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
#else
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
#endif
}

}  // namespace engine::paradox
