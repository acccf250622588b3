/*
 * Gives the user items of the report: the login name, the registered owner and organization from
 * the registry, and the privileges of this process's token, one line each.
 */
#include "crash/report/system/UserFacts.h"

#include <windows.h>

#include <vector>

#include "base/PlainText.h"
#include "crash/config/OperatingSystem.h"
#include "crash/report/system/Registry.h"

namespace faultra {
namespace {

// The first of the places that holds a value; from Vista on, the value
// "Microsoft" that setups leave there says nothing of the user.
std::string Registered(const char* value, const char* setupValue) {
    // The places are searched in this order: the NT CurrentVersion key, then the Windows
    // CurrentVersion key, then the setup key with its own value name.
    const std::string places[][2] = {
        {"SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION", value},
        {"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION", value},
        {"SOFTWARE\\MICROSOFT\\MS SETUP (ACME)\\USER INFO", setupValue},
    };
    std::string text;
    for (const auto& [key, name] : places) {
        text = RegistryText(HKEY_LOCAL_MACHINE, key, name);
        if (!text.empty()) break;
    }
    // The check applies to the first non-empty value only, so "Microsoft" found in the first place
    // gives empty without trying the others.
    if (IsVistaOrLater(RunningOsVersion()) && text == "Microsoft") return {};
    return text;
}

}  // namespace

std::string LoginName() {
    char name[256] = "";
    DWORD length = sizeof name;
    // `length` holds the buffer size on input; if the call fails, the result is an empty text.
    return GetUserNameA(name, &length) ? std::string(name) : std::string();
}

std::string RegisteredOwner() { return Registered("RegisteredOwner", "DefName"); }

std::string RegisteredOrganization() { return Registered("RegisteredOrganization", "DefCompany"); }

std::string ProcessPrivileges() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    // This call only learns the needed size; it is expected to fail for lack of a buffer.
    GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
    // The buffer has at least one byte so that data() points at storage even when the size is 0.
    std::vector<BYTE> buffer(size ? size : 1);
    std::string text;
    if (size && GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size)) {
        const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
        for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
            LUID luid = privileges->Privileges[i].Luid;
            char name[128] = "";
            DWORD length = sizeof name;
            // A privilege whose name cannot be looked up is left out of the text.
            if (!LookupPrivilegeNameA(nullptr, &luid, name, &length)) continue;
            std::string line = name;
            // Shorter names are padded with spaces to 31 characters and longer ones are kept
            // whole. For example, "SeShutdownPrivilege" plus 12 spaces, then " - OFF" and CR LF.
            if (line.size() < 31) line.resize(31, ' ');
            const bool enabled = (privileges->Privileges[i].Attributes & SE_PRIVILEGE_ENABLED) != 0;
            text += line + (enabled ? " - ON" : " - OFF") + "\r\n";
        }
    }
    CloseHandle(token);
    return text;
}

}  // namespace faultra
