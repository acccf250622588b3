/*
 * Reads the running Windows version from RtlGetVersion, falling back to GetVersionExA when that
 * export is missing or fails. It turns the result into a display name, a build number text and
 * tests for the platform line. The ntdll and kernel32 functions are looked up by name at run time,
 * so a system lacking one still gets an answer. RunningOnNtLine asks only once per process and
 * keeps the result.
 */
#include "crash/config/OperatingSystem.h"

#include <windows.h>

#include "base/ExportedProcedure.h"
#include "base/PlainText.h"

namespace faultra {
namespace {

std::string NtName(const OsVersion& os) {
    switch (os.major) {
        case 4: return "NT 4.0";
        case 5:
            if (os.minor == 0) return "2000";
            if (os.minor == 1) return "XP";
            // Version 5.2 is named XP when the process runs under WOW64 and 2003 otherwise.
            return os.wow64 ? "XP" : "2003";
        case 6:
            // Versions after Vista share its major number.
            if (os.minor == 1) return "7";
            if (os.minor == 2) return "8";
            if (os.minor == 3) return "8.1";
            return "Vista";
        default:
            // Windows 11 keeps major version 10 and is told apart only by its build: build 22631
            // gives 11, and build 19045 gives 10.
            if (os.major >= 10) return os.build >= 22000 ? "11" : "10";
            // Majors below 4 and from 7 to 9 fall through to their numbers, so 3.51 gives "3.51".
            return std::to_string(os.major) + "." + std::to_string(os.minor);
    }
}

std::string ConsumerName(const OsVersion& os) {
    const std::string service = base::Trimmed(os.servicePack);
    // The service text is trimmed before it is compared with the single letter. Minor 0 to 9 is
    // 95, 10 to 89 is 98, and 90 and above is ME.
    if (os.minor < 10) return service == "B" ? "95 OSR 2" : "95";
    if (os.minor < 90) return service == "A" ? "98 SE" : "98";
    return "ME";
}

}  // namespace

bool IsWindows95(const OsVersion& os) { return os.platform == 1 && os.minor < 10; }
bool IsWindowsNT4(const OsVersion& os) { return os.platform == 2 && os.major < 5; }
bool IsVistaOrLater(const OsVersion& os) { return os.platform == 2 && os.major > 5; }
bool IsNtLine(const OsVersion& os) { return os.platform != 1; }

bool Is64BitWindows() {
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    // A missing export gives a null procedure, and the function then returns false.
    auto isWow64 = base::ExportedProcedure<IsWow64ProcessFn>(GetModuleHandleA("kernel32"), "IsWow64Process");
    BOOL wow64 = FALSE;
    return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
}

OsVersion RunningOsVersion() {
    OsVersion os;
    OSVERSIONINFOEXW info{};
    // The size field must be set before the call, so that the system knows which structure it
    // fills.
    info.dwOSVersionInfoSize = sizeof info;
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    auto rtlGetVersion = base::ExportedProcedure<RtlGetVersionFn>(GetModuleHandleA("ntdll.dll"), "RtlGetVersion");
    // RtlGetVersion returns zero on success; any other result takes the older call instead.
    if (rtlGetVersion && rtlGetVersion(&info) == 0) {
        os.platform = info.dwPlatformId;
        os.major = info.dwMajorVersion;
        os.minor = info.dwMinorVersion;
        os.build = info.dwBuildNumber;
        char service[128] = {};
        WideCharToMultiByte(CP_ACP, 0, info.szCSDVersion, -1, service, sizeof service, nullptr, nullptr);
        os.servicePack = service;
    } else {
        OSVERSIONINFOA plain{};
        plain.dwOSVersionInfoSize = sizeof plain;
        GetVersionExA(&plain);
        os.platform = plain.dwPlatformId;
        os.major = plain.dwMajorVersion;
        os.minor = plain.dwMinorVersion;
        os.build = plain.dwBuildNumber;
        os.servicePack = plain.szCSDVersion;
    }
    os.wow64 = Is64BitWindows();
    return os;
}

bool RunningOnNtLine() {
    // Function-local static: the version is read on the first call only, and later calls return
    // the stored answer.
    static const bool ntLine = IsNtLine(RunningOsVersion());
    return ntLine;
}

std::string OperatingSystemName(const OsVersion& os) {
    std::string name = "Microsoft Windows ";
    if (os.platform == 1) return name + ConsumerName(os);
    name += NtName(os);
    if (os.platform == 2 && os.wow64) name += " (64 bit)";
    return name;
}

std::string BuildNumberText(const OsVersion& os) {
    // Only the low 16 bits count on the consumer line, so 65541 (0x10005) prints as "5".
    return std::to_string(os.platform == 1 ? (os.build & 0xFFFF) : os.build);
}

}  // namespace faultra
