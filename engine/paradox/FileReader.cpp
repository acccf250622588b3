/*
 * Reads one family file through a single cached window of bytes. readAt and view serve requests
 * from the window and call fill when the wanted bytes lie outside it. fill reads again at the new
 * offset, and doubles the buffer while reads go on from the current window. readDirect does the
 * platform read and loops until the count is met or the file ends. open and close set the window
 * length to 0, so bytes of an earlier file are never served.
 */
#include "engine/paradox/FileReader.h"

#include <algorithm>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace engine::paradox {

namespace {
constexpr size_t kWindowSize = 256 * 1024;     // the least, and the most a view may ask for
constexpr size_t kLargestWindow = 512 * 1024;  // larger ones leave the cache before they are read
}

FileReader::~FileReader() { close(); }

#ifdef _WIN32

OpenResult FileReader::open(const std::string& path) {
    close();
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A missing file or folder is NotFound, and a file that another process holds with a
        // clashing share mode or lock is InUse. Any other error is Failed.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return OpenResult::NotFound;
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return OpenResult::InUse;
        return OpenResult::Failed;
    }
    LARGE_INTEGER size;
    // The size is taken once, here; readAt and view clip every request to it, so bytes added to
    // the file later are not seen.
    if (!GetFileSizeEx(h, &size)) {
        CloseHandle(h);
        return OpenResult::Failed;
    }
    handle_ = h;
    size_ = uint64_t(size.QuadPart);
    windowLength_ = 0;
    // A fresh handle's pointer sits at 0, so a first read at offset 0 needs no seek.
    position_ = 0;
    return OpenResult::Ok;
}

void FileReader::close() {
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
    size_ = 0;
    windowLength_ = 0;
}

size_t FileReader::readDirect(uint64_t offset, uint8_t* out, size_t count) {
    // Reads that go on from the last one need no seek (a read that carries
    // its own offset costs more under Wine than a seek and a plain read).
    if (offset != position_) {
        LARGE_INTEGER to;
        to.QuadPart = LONGLONG(offset);
        if (!SetFilePointerEx(static_cast<HANDLE>(handle_), to, nullptr, FILE_BEGIN)) return 0;
        position_ = offset;
    }
    size_t done = 0;
    while (done < count) {
        DWORD got = 0;
        if (!ReadFile(static_cast<HANDLE>(handle_), out + done, DWORD(count - done), &got, nullptr)) {
            position_ = UINT64_MAX;  // the file pointer is anywhere now
            return done;
        }
        // A successful read of 0 bytes is the end of the file, and the loop stops with a short
        // count.
        if (got == 0) break;
        done += got;
    }
    position_ += done;
    return done;
}

#else

OpenResult FileReader::open(const std::string& path) {
    close();
    FILE* f = std::fopen(path.c_str(), "rb");
    // fopen's errno tells a missing path (ENOENT, or ENOTDIR when part of the path is a file) from
    // other failures; InUse is never returned here.
    if (!f) return errno == ENOENT || errno == ENOTDIR ? OpenResult::NotFound : OpenResult::Failed;
    struct stat st;
    // Only a regular file is accepted, so a folder or device that fopen opened is closed and
    // refused.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return OpenResult::Failed;
    }
    handle_ = f;
    size_ = uint64_t(st.st_size);
    windowLength_ = 0;
    return OpenResult::Ok;
}

void FileReader::close() {
    if (handle_) std::fclose(static_cast<FILE*>(handle_));
    handle_ = nullptr;
    size_ = 0;
    windowLength_ = 0;
}

size_t FileReader::readDirect(uint64_t offset, uint8_t* out, size_t count) {
    const int fd = fileno(static_cast<FILE*>(handle_));
    size_t done = 0;
    while (done < count) {
        // pread carries its own offset, so no file position is kept here. A return of 0 (end of
        // file) or -1 (error) ends the loop with what was read so far.
        const ssize_t got = pread(fd, out + done, count - done, off_t(offset + done));
        if (got <= 0) break;
        done += size_t(got);
    }
    return done;
}

#endif

bool FileReader::fill(uint64_t offset) {
    // Reading on from the window doubles it: a walk through the file costs
    // few calls, and a read elsewhere starts small again.
    const bool onward = windowLength_ > 0 && offset > windowOffset_ && offset <= windowOffset_ + windowLength_;
    // Example: a window at 0 of 256 KiB, then a read at 256 KiB, is onward and gets 512 KiB. The
    // next onward read asks for 1 MiB, but the request is capped at 512 KiB. A read before or
    // beyond the window starts again at 256 KiB.
    window_.resize(onward ? std::min(window_.size() * 2, kLargestWindow) : kWindowSize);
    windowOffset_ = offset;
    windowLength_ = readDirect(offset, window_.data(), window_.size());
    // False when nothing could be read at the offset, which readAt and view take as the end of
    // what exists.
    return windowLength_ > 0;
}

size_t FileReader::readAt(uint64_t offset, void* out, size_t count) {
    if (!handle_ || offset >= size_) return 0;
    // Example: asking for 10 bytes 4 bytes before the end gives 4.
    count = size_t(std::min<uint64_t>(count, size_ - offset));
    auto* dst = static_cast<uint8_t*>(out);
    // A read as large as the window goes straight where it is wanted.
    if (count >= kWindowSize && (offset < windowOffset_ || offset >= windowOffset_ + windowLength_))
        return readDirect(offset, dst, count);
    size_t done = 0;
    while (done < count) {
        const uint64_t at = offset + done;
        if (at < windowOffset_ || at >= windowOffset_ + windowLength_) {
            if (!fill(at) || windowLength_ == 0) break;
        }
        const size_t from = size_t(at - windowOffset_);
        // Copies what the window holds from `at` on, then loops to refill for the rest, so a
        // request that spans the window's end costs one more fill.
        const size_t n = std::min(count - done, windowLength_ - from);
        std::memcpy(dst + done, window_.data() + from, n);
        done += n;
    }
    return done;
}

const uint8_t* FileReader::view(uint64_t offset, size_t count, size_t& available) {
    available = 0;
    // Larger requests are refused, because a fill that is not onward only guarantees kWindowSize
    // bytes.
    if (!handle_ || offset >= size_ || count > kWindowSize) return nullptr;
    count = size_t(std::min<uint64_t>(count, size_ - offset));
    // The window is refilled from `offset` when any wanted byte lies outside it, so the returned
    // pointer addresses one contiguous run.
    if (offset < windowOffset_ || offset + count > windowOffset_ + windowLength_) {
        if (!fill(offset)) return nullptr;
    }
    // `available` can still fall short of `count` when the file read came up short.
    available = std::min<size_t>(count, size_t(windowOffset_ + windowLength_ - offset));
    return window_.data() + (offset - windowOffset_);
}

}  // namespace engine::paradox
