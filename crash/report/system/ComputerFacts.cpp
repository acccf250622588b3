/*
 * Gathers the computer's facts for the report's general part from Windows calls and the registry,
 * each as display text. Memory is given in rounded megabytes. Disk size and free space belong to
 * the drive that holds this module and are given in gigabytes with the user's decimal separator.
 * Display mode and DPI come from the screen's device context. Most failures give empty text, but
 * the processor falls back to "Unknown processor".
 */
#include "crash/report/system/ComputerFacts.h"

#include <windows.h>

#include <cmath>
#include <cstdio>

#include "base/PlainText.h"
#include "crash/config/TimeTexts.h"
#include "crash/report/system/Registry.h"

namespace faultra {
namespace {

constexpr double kMegabyte = 1048576.0;
constexpr double kGigabyte = 1073741824.0;

// llround of bytes divided by 1048576, so 3221225472 bytes gives "3072 Mb".
std::string Megabytes(uint64_t bytes) { return std::to_string(std::llround(bytes / kMegabyte)) + " Mb"; }

MEMORYSTATUSEX MemoryStatus() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    GlobalMemoryStatusEx(&status);
    return status;
}

// The root folder of the drive that holds this code's module.
std::string OwnDriveRoot() {
    HMODULE module = nullptr;
    // The address of OwnDriveRoot itself locates the module that holds this code, and the
    // reference count is left unchanged.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&OwnDriveRoot), &module);
    char path[MAX_PATH] = "";
    if (!GetModuleFileNameA(module, path, sizeof path)) return {};
    char root[MAX_PATH] = "";
    return GetVolumePathNameA(path, root, sizeof root) ? std::string(root) : std::string();
}

std::string DecimalSeparator() {
    char separator[8] = "";
    // Falls back to "." when the user's locale cannot be read.
    return GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator) ? separator : ".";
}

std::string DiskText(bool total) {
    ULARGE_INTEGER available{}, size{}, free{};
    const std::string root = OwnDriveRoot();
    // Gives empty text when the root is unknown or the disk query fails, without calling
    // GigabytesText.
    if (root.empty() || !GetDiskFreeSpaceExA(root.c_str(), &available, &size, &free)) return {};
    return GigabytesText(total ? size.QuadPart : available.QuadPart, DecimalSeparator()) + " Gb";
}

int DeviceCaps(int index) {
    // Each call takes and releases the screen's device context; the result is 0 when none can be
    // had.
    HDC screen = GetDC(nullptr);
    if (!screen) return 0;
    const int value = GetDeviceCaps(screen, index);
    ReleaseDC(nullptr, screen);
    return value;
}

}  // namespace

std::string ComputerName() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = "";
    DWORD length = sizeof name;
    return GetComputerNameA(name, &length) ? std::string(name, length) : std::string();
}

std::string TotalMemoryText() { return Megabytes(MemoryStatus().ullTotalPhys); }
std::string FreeMemoryText() { return Megabytes(MemoryStatus().ullAvailPhys); }

std::string GigabytesText(uint64_t bytes, const std::string& decimalSeparator) {
    char text[32];
    // "%.2f" always yields a point and two decimals, so the trims below never empty the string.
    // Trailing zeros go first and then a bare point: 1.50 becomes "1.5" and 12.00 becomes "12".
    // The point is then replaced, so "1.5" with "," gives "1,5".
    std::snprintf(text, sizeof text, "%.2f", bytes / kGigabyte);
    std::string number = text;
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
    const size_t point = number.find('.');
    if (point != std::string::npos) number.replace(point, 1, decimalSeparator);
    return number;
}

std::string TotalDiskText() { return DiskText(true); }
std::string FreeDiskText() { return DiskText(false); }

// Milliseconds divided by 86400000 give days, the unit FormatDuration takes.
std::string SystemUpTime() { return FormatDuration(static_cast<double>(GetTickCount64()) / 86400000.0); }

std::string ProcessorName() {
    const std::string key = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
    std::string name = base::Trimmed(RegistryText(HKEY_LOCAL_MACHINE, key, "ProcessorNameString"));
    // Falls back to the vendor and identifier values when the trimmed name is blank. They are
    // joined with " - " only when both exist.
    if (name.empty()) {
        name = RegistryText(HKEY_LOCAL_MACHINE, key, "VendorIdentifier");
        const std::string identifier = RegistryText(HKEY_LOCAL_MACHINE, key, "Identifier");
        if (!name.empty() && !identifier.empty()) name += " - " + identifier;
    }
    return name.empty() ? "Unknown processor" : name;
}

std::string DisplayModeText() {
    char text[64];
    std::snprintf(text, sizeof text, "%d x %d, %d bit", DeviceCaps(HORZRES), DeviceCaps(VERTRES),
                  DeviceCaps(BITSPIXEL));
    return text;
}

std::string DisplayDpiText() { return std::to_string(DeviceCaps(LOGPIXELSY)); }

}  // namespace faultra
