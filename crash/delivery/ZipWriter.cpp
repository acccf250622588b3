#include "crash/delivery/ZipWriter.h"

#include <windows.h>

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <new>
#include <optional>
#include <stdexcept>

namespace faultra {
namespace {

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// The zone rules of the file's own date, not today's, so that a file written
// in summer keeps its hour when archived in winter (as unzip tools show it).
uLong LocalDosDateTime(const FILETIME& utc) {
    SYSTEMTIME utcTime, localTime;
    FILETIME local;
    WORD date = 0, time = 0;
    if (!FileTimeToSystemTime(&utc, &utcTime) || !SystemTimeToTzSpecificLocalTime(nullptr, &utcTime, &localTime) ||
        !SystemTimeToFileTime(&localTime, &local) || !FileTimeToDosDateTime(&local, &date, &time))
        return 0;
    return static_cast<uLong>(date) << 16 | time;
}

// All the bytes the file had when opened, or nothing when it could not be
// read completely.
std::optional<std::string> ReadWholeFile(HANDLE file) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) return std::nullopt;
    std::string bytes;
    // A ZIP entry without 64-bit extensions cannot hold 4 GB anyway.
    if (static_cast<unsigned long long>(size.QuadPart) >= 0xFFFFFFFFull) return std::nullopt;
    try {
        bytes.resize(static_cast<size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD read = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        if (!ReadFile(file, bytes.data() + done, wanted, &read, nullptr) || read == 0) return std::nullopt;
        done += read;
    }
    return bytes;
}

}  // namespace

TZipWriter::TZipWriter(const std::string& archivePath, std::string password)
    : zip_(nullptr), password_(std::move(password)) {
    // A read-only leftover would survive and be sent in place of the new archive.
    SetFileAttributesA(archivePath.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(archivePath.c_str());
    zip_ = zipOpen(archivePath.c_str(), APPEND_STATUS_CREATE);
}

TZipWriter::~TZipWriter() {
    if (zip_ == nullptr) return;
    zipCloseFileInZip(zip_);
    zipClose(zip_, nullptr);
}

void TZipWriter::AddFile(const std::string& filePath, const std::string& nameInArchive) {
    if (zip_ == nullptr) return;
    const FileHandle file(CreateFileA(filePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return;
    zip_fileinfo info{};
    FILETIME lastWrite;
    if (GetFileTime(file.get(), nullptr, nullptr, &lastWrite)) info.dosDate = LocalDosDateTime(lastWrite);
    const std::optional<std::string> bytes = ReadWholeFile(file.get());
    if (!bytes) return;

    const auto size = static_cast<uInt>(bytes->size());
    const auto* data = reinterpret_cast<const Bytef*>(bytes->data());
    const char* password = password_.empty() ? nullptr : password_.c_str();
    // The traditional scheme's check byte comes from the CRC, needed before
    // the first byte is written.
    const uLong crc = password ? crc32(crc32(0L, Z_NULL, 0), data, size) : 0;
    if (zipOpenNewFileInZip3(zip_, nameInArchive.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                             Z_BEST_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, password, crc) != ZIP_OK)
        return;
    zipWriteInFileInZip(zip_, bytes->data(), size);
}

}  // namespace faultra
