/*
 * Lists the base addresses of the modules loaded in this process. On the NT line it loads PSAPI
 * and calls EnumProcessModules, growing the buffer until the list fits. Otherwise it walks a
 * tool-help module snapshot taken through kernel32. Both look up their procedures at run time, so
 * a missing procedure gives an empty list.
 */
#include "crash/debuginfo/modules/ModuleEnumeration.h"

#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>

#include "base/AddressValue.h"
#include "base/ExportedProcedure.h"
#include "crash/config/OperatingSystem.h"

namespace faultra {
namespace {

using EnumProcessModulesFn = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, DWORD*);
using SnapshotFn = HANDLE(WINAPI*)(DWORD, DWORD);
using ModuleWalkFn = BOOL(WINAPI*)(HANDLE, MODULEENTRY32*);

// The process handle and the library are released whether or not the enumeration worked.
std::vector<uint32_t> ByProcessStatus() {
    std::vector<uint32_t> instances;
    const HMODULE psapi = LoadLibraryA("PSAPI.DLL");
    const auto enumerate = base::ExportedProcedure<EnumProcessModulesFn>(psapi, "EnumProcessModules");
    const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, GetCurrentProcessId());
    if (enumerate && process) {
        std::vector<HMODULE> modules(256);
        DWORD needed = 0;
        // The list may grow between the two calls: ask until it fits.
        while (enumerate(process, modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &needed) &&
               needed > modules.size() * sizeof(HMODULE))
            modules.resize(needed / sizeof(HMODULE) + 16);
        // Trims the buffer to the modules reported. If the first call fails, needed stays 0 and
        // the list is empty.
        modules.resize(std::min<size_t>(modules.size(), needed / sizeof(HMODULE)));
        for (HMODULE module : modules) instances.push_back(base::AddressValue(module));
    }
    if (process) CloseHandle(process);
    if (psapi) FreeLibrary(psapi);
    return instances;
}

std::vector<uint32_t> BySnapshot() {
    std::vector<uint32_t> instances;
    // kernel32 is already loaded, so it is neither loaded nor freed here.
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    const auto snapshot = base::ExportedProcedure<SnapshotFn>(kernel, "CreateToolhelp32Snapshot");
    const auto first = base::ExportedProcedure<ModuleWalkFn>(kernel, "Module32First");
    const auto next = base::ExportedProcedure<ModuleWalkFn>(kernel, "Module32Next");
    if (!snapshot || !first || !next) return instances;
    const HANDLE modules = snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
    if (modules == INVALID_HANDLE_VALUE) return instances;
    MODULEENTRY32 entry{};
    // dwSize must be set before the first walk call accepts the entry.
    entry.dwSize = sizeof entry;
    for (BOOL more = first(modules, &entry); more; more = next(modules, &entry))
        instances.push_back(base::AddressValue(entry.modBaseAddr));
    CloseHandle(modules);
    return instances;
}

}  // namespace

std::vector<uint32_t> LoadedModuleInstances() { return RunningOnNtLine() ? ByProcessStatus() : BySnapshot(); }

}  // namespace faultra
