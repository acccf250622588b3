#include "crash/config/FileAccess.h"

#include "rtl/Exceptions.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fstream>
#include <sstream>
#endif

namespace faultra {

#ifdef _WIN32

namespace {

struct FileHandle {
    HANDLE handle;
    ~FileHandle() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

[[noreturn]] void RaiseLastError() { throw rtl::EInOutError(GetLastError()); }

}  // namespace

std::string ReadWholeFile(const std::string& fileName) {
    FileHandle file{CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) RaiseLastError();
    std::string data;
    char buffer[65536];
    DWORD got = 0;
    do {
        if (!ReadFile(file.handle, buffer, sizeof buffer, &got, nullptr)) RaiseLastError();
        data.append(buffer, got);
    } while (got != 0);
    return data;
}

void WriteWholeFile(const std::string& fileName, const std::string& data) {
    FileHandle file{CreateFileA(fileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) RaiseLastError();
    DWORD written = 0;
    if (!WriteFile(file.handle, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) ||
        written != data.size())
        RaiseLastError();
}

#else

std::string ReadWholeFile(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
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
