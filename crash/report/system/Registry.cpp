/*
 * Reads text values, numbers and subkey names from the registry. Each call opens its key through a
 * scoped handle that closes the key on every return path.
 */
#include "crash/report/system/Registry.h"

namespace faultra {
namespace {

// key_ is null when the open failed, and that is the only test callers make before reading.
class OpenKey {
public:
    OpenKey(HKEY root, const std::string& key) {
        if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &key_) != ERROR_SUCCESS) key_ = nullptr;
    }
    ~OpenKey() {
        if (key_) RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

}  // namespace

std::string RegistryText(HKEY root, const std::string& key, const std::string& name) {
    OpenKey open(root, key);
    if (!open.get()) return {};
    DWORD type = 0;
    DWORD size = 0;
    // The first query passes no buffer and only learns the type and the size in bytes.
    if (RegQueryValueExA(open.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_BINARY) return {};
    std::string text(size, '\0');
    if (RegQueryValueExA(open.get(), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &size) !=
        ERROR_SUCCESS) {
        return {};
    }
    // Cut to the byte count the second query reports.
    text.resize(size);
    // Text types end at their first NUL, which also drops the terminator. REG_BINARY data is kept
    // whole and may contain NULs.
    if (type != REG_BINARY) text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
}

uint32_t RegistryNumber(HKEY root, const std::string& key, const std::string& name) {
    OpenKey open(root, key);
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    // Any failure gives 0, including a missing key, a value of another type, or a REG_BINARY value
    // that is not exactly 4 bytes long.
    if (!open.get() ||
        RegQueryValueExA(open.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        (type != REG_DWORD && type != REG_BINARY) || size != sizeof value) {
        return 0;
    }
    return value;
}

std::vector<std::string> RegistrySubkeys(HKEY root, const std::string& key) {
    std::vector<std::string> names;
    OpenKey open(root, key);
    if (!open.get()) return names;
    // Registry key names have at most 255 characters, so 256 holds any name plus its NUL. On
    // return, `length` holds the character count without the NUL.
    char name[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = sizeof name;
        // Enumeration ends at the first failure, which is normally ERROR_NO_MORE_ITEMS after the
        // last subkey.
        if (RegEnumKeyExA(open.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    return names;
}

}  // namespace faultra
