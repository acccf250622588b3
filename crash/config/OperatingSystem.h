#pragma once
#include <cstdint>
#include <string>

namespace faultra {

// The facts of the running system that its name and tests depend on.
struct OsVersion {
    uint32_t platform = 0;  // 1: older consumer line, 2: NT line
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    std::string servicePack;  // the service text, e.g. "Service Pack 3" or "B"
    bool wow64 = false;       // a 32-bit process on 64-bit Windows
};

// The running system, as the kernel reports it (not as a compatibility
// shim presents it to programs without a manifest).
OsVersion RunningOsVersion();

bool IsWindows95(const OsVersion& os);
bool IsWindowsNT4(const OsVersion& os);
bool IsVistaOrLater(const OsVersion& os);
// Any platform but the older consumer line (an unknown one included).
bool IsNtLine(const OsVersion& os);
// The running system's line, asked once: hooks and the thread registry ask
// it on paths where a fault is being handled.
bool RunningOnNtLine();
bool Is64BitWindows();

// "Microsoft Windows XP", "Microsoft Windows 10 (64 bit)", ...
std::string OperatingSystemName(const OsVersion& os);
// The build number; on the older consumer line only its low 16 bits.
std::string BuildNumberText(const OsVersion& os);

}  // namespace faultra
