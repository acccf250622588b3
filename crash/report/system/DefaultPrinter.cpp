/*
 * Builds "driver name (driver version)" for the default printer. winspool.drv is loaded at run
 * time, and text is given only when all four printing functions were found. On non-NT systems and
 * NT 4 the printer's name comes from the "device" profile entry; otherwise it comes from
 * GetDefaultPrinterA. The printer is then opened and its level 2 driver info read, and the product
 * version of the driver file is added with its blanks removed.
 */
#include "crash/report/system/DefaultPrinter.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <vector>

#include "base/ExportedProcedure.h"
#include "crash/config/OperatingSystem.h"
#include "crash/report/system/ProductVersion.h"

namespace faultra {
namespace {

// The printing functions, loaded only when a report asks for the printer.
struct Spooler {
    using GetDefaultPrinterFn = BOOL(WINAPI*)(LPSTR, LPDWORD);
    using OpenPrinterFn = BOOL(WINAPI*)(LPSTR, LPHANDLE, LPPRINTER_DEFAULTSA);
    using GetPrinterDriverFn = BOOL(WINAPI*)(HANDLE, LPSTR, DWORD, LPBYTE, DWORD, LPDWORD);
    using ClosePrinterFn = BOOL(WINAPI*)(HANDLE);

    GetDefaultPrinterFn getDefault = nullptr;
    OpenPrinterFn open = nullptr;
    GetPrinterDriverFn getDriver = nullptr;
    ClosePrinterFn close = nullptr;

    Spooler() {
        HMODULE library = LoadLibraryA("winspool.drv");
        if (!library) return;
        getDefault = base::ExportedProcedure<GetDefaultPrinterFn>(library, "GetDefaultPrinterA");
        open = base::ExportedProcedure<OpenPrinterFn>(library, "OpenPrinterA");
        getDriver = base::ExportedProcedure<GetPrinterDriverFn>(library, "GetPrinterDriverA");
        close = base::ExportedProcedure<ClosePrinterFn>(library, "ClosePrinter");
    }
    // DefaultPrinterText gives empty text unless every pointer was resolved.
    bool complete() const { return getDefault && open && getDriver && close; }
};

std::string DefaultPrinterName(const Spooler& spooler) {
    const OsVersion os = RunningOsVersion();
    if (os.platform != VER_PLATFORM_WIN32_NT || IsWindowsNT4(os)) {
        char device[1024] = "";
        GetProfileStringA("windows", "device", "", device, sizeof device);
        const std::string entry = device;
        // The entry holds comma-separated fields and only the text before the first comma is kept;
        // with no comma, the whole entry is kept.
        return entry.substr(0, entry.find(','));
    }
    char name[1024] = "";
    DWORD length = sizeof name;
    return spooler.getDefault(name, &length) ? std::string(name) : std::string();
}

}  // namespace

std::string DefaultPrinterText() {
    const Spooler spooler;
    if (!spooler.complete()) return {};
    std::string name = DefaultPrinterName(spooler);
    if (name.empty()) return {};
    HANDLE printer = nullptr;
    if (!spooler.open(name.data(), &printer, nullptr)) return {};
    DWORD size = 0;
    // This first call passes no buffer and only learns the needed size. A size of 0 leaves the
    // text empty.
    spooler.getDriver(printer, nullptr, 2, nullptr, 0, &size);
    // The buffer holds at least one byte, so data() points into storage even when size is 0.
    std::vector<BYTE> buffer(size ? size : 1);
    std::string text;
    if (size && spooler.getDriver(printer, nullptr, 2, buffer.data(), size, &size)) {
        const auto* driver = reinterpret_cast<const DRIVER_INFO_2A*>(buffer.data());
        std::string version = driver->pDriverPath ? FileProductVersion(driver->pDriverPath) : std::string();
        // Every blank is removed from the version, so "1. 2" becomes "1.2".
        version.erase(std::remove(version.begin(), version.end(), ' '), version.end());
        text = std::string(driver->pName ? driver->pName : "") + " (driver " + version + ")";
    }
    // The printer handle is closed whether or not the driver info was read.
    spooler.close(printer);
    return text;
}

}  // namespace faultra
