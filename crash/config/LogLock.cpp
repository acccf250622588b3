#include "crash/config/LogLock.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace faultra {
namespace {

// FNV-1a over the full path in upper case: two spellings of one file give
// one name, and any length of path fits a mutex name.
std::string MutexNameOf(const std::string& logPath) {
    char full[MAX_PATH * 2] = "";
    const DWORD length = GetFullPathNameA(logPath.c_str(), sizeof full, full, nullptr);
    std::string path = length > 0 && length < sizeof full ? std::string(full, length) : logPath;
    CharUpperBuffA(path.data(), static_cast<DWORD>(path.size()));
    uint64_t hash = 14695981039346656037ull;
    for (const char c : path) {
        hash ^= static_cast<uint8_t>(c == '/' ? '\\' : c);
        hash *= 1099511628211ull;
    }
    char name[48];
    std::snprintf(name, sizeof name, "FaultraLog.%016llX", static_cast<unsigned long long>(hash));
    return name;
}

// Open to every user, so that the programs of all sessions share it.
HANDLE CreateSharedMutex(const std::string& name) {
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
    for (const char* space : {"Global\\", "Local\\"}) {
        const std::string scoped = space + name;
        if (HANDLE mutex = CreateMutexA(&attributes, FALSE, scoped.c_str())) return mutex;
        if (HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, scoped.c_str())) return mutex;
    }
    return nullptr;
}

}  // namespace

TLogLock::TLogLock(const std::string& logPath, unsigned long waitMilliseconds) {
    mutex_ = CreateSharedMutex(MutexNameOf(logPath));
    if (!mutex_) {
        held_ = true;
        return;
    }
    const DWORD waited = WaitForSingleObject(mutex_, waitMilliseconds);
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

TLogLock::~TLogLock() {
    if (!mutex_) return;
    if (held_) ReleaseMutex(mutex_);
    CloseHandle(mutex_);
}

}  // namespace faultra
