/*
 * Reads and writes whole files and, on Windows, reads ranges of an open file and lists a folder's
 * files in sorted order. Windows uses the Win32 file calls and other platforms standard streams.
 * Every failure becomes rtl::EInOutError carrying the system's code, from GetLastError or errno.
 */
#include "crash/config/FileAccess.h"

#include "rtl/Exceptions.h"

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#else
#include <cerrno>
#include <fstream>
#include <sstream>
#endif

namespace faultra {

#ifdef _WIN32

namespace {

// Closes the handle when the scope ends, so a failed write in WriteWholeFile still releases the
// file.
struct FileHandle {
    HANDLE handle;
    ~FileHandle() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

// GetLastError is read at once, before any other call can overwrite the failing call's code.
[[noreturn]] void RaiseLastError() { throw rtl::EInOutError(GetLastError()); }

}  // namespace

FileReader::FileReader(const std::string& fileName)
    : handle_(CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {
    // A failed open throws, so every constructed reader holds a valid handle and the destructor
    // closes it without checking.
    if (handle_ == INVALID_HANDLE_VALUE) RaiseLastError();
}

FileReader::~FileReader() { CloseHandle(handle_); }

uint64_t FileReader::size() const {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) RaiseLastError();
    return static_cast<uint64_t>(size.QuadPart);
}

// The file position is shared, so each read seeks first; reads on one reader are not independent
// of each other.
std::string FileReader::read(uint64_t offset, size_t count) const {
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(handle_, position, nullptr, FILE_BEGIN)) RaiseLastError();
    std::string data(count, '\0');
    size_t done = 0;
    while (done < count) {
        DWORD got = 0;
        // Each ReadFile asks at most 65536 bytes, so the DWORD count never overflows; for example,
        // a count of 150000 is read as 65536, 65536 and 18928.
        const DWORD want = static_cast<DWORD>(count - done < 65536 ? count - done : 65536);
        if (!ReadFile(handle_, data.data() + done, want, &got, nullptr)) RaiseLastError();
        // Zero bytes read means the end of the file, and the string is cut to what arrived; 100
        // bytes asked from 40 before the end give 40.
        if (got == 0) break;
        done += got;
    }
    data.resize(done);
    return data;
}

std::vector<std::string> SortedFileNames(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + pattern).c_str(), &found);
    // A missing folder or no match gives an empty list, not an error.
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadWholeFile(const std::string& fileName) {
    FileReader file(fileName);
    // The size is cast to size_t, so on a 32-bit build a file of 4 GiB or more is cut to the low
    // part of its size.
    return file.read(0, static_cast<size_t>(file.size()));
}

void WriteWholeFile(const std::string& fileName, const std::string& data) {
    FileHandle file{
        CreateFileA(fileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) RaiseLastError();
    DWORD written = 0;
    if (!WriteFile(file.handle, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) ||
        written != data.size())
        RaiseLastError();
}

#else

std::string ReadWholeFile(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    // `errno` here is whatever the failed open left, taken as the error code.
    if (!file) throw rtl::EInOutError(static_cast<uint32_t>(errno));
    std::ostringstream data;
    data << file.rdbuf();
    return data.str();
}

void WriteWholeFile(const std::string& fileName, const std::string& data) {
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (!file.write(data.data(), static_cast<std::streamsize>(data.size())))
        throw rtl::EInOutError(static_cast<uint32_t>(errno));
}

#endif

}  // namespace faultra
