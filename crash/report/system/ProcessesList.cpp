/*
 * Collects the running processes into Pid-sorted records, choosing a way by system version. NT4
 * uses EnumProcesses from the process-status library and opens each process. Other systems walk a
 * toolhelp process snapshot: before Vista each id is opened as on NT4, and from Vista on the
 * snapshot entry itself fills the record. RefreshProcesses clears the list, gathers, sorts by Pid
 * and then, unless the snapshot already gave thread counts, counts threads. The thread count
 * depends on that sort, because it finds records by binary search.
 */
#include "crash/report/system/ProcessesList.h"

#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>

#include "base/AsciiCase.h"
#include "base/ExportedProcedure.h"
#include "base/PathPieces.h"
#include "base/PlainText.h"
#include "crash/config/OperatingSystem.h"
#include "crash/debuginfo/modules/FileFacts.h"

namespace faultra {
namespace {

// The process-status library is not on every system; it is asked for when
// present.
struct ProcessStatus {
    using GetProcessMemoryInfoFn = BOOL(WINAPI*)(HANDLE, void*, DWORD);
    using GetModuleFileNameExFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPSTR, DWORD);
    using EnumProcessesFn = BOOL(WINAPI*)(DWORD*, DWORD, DWORD*);

    GetProcessMemoryInfoFn memoryInfo = nullptr;
    GetModuleFileNameExFn moduleFileName = nullptr;
    EnumProcessesFn enumProcesses = nullptr;

    // Each pointer stays null when the library or its export is absent, so every caller tests a
    // pointer before calling it.
    ProcessStatus() {
        HMODULE library = LoadLibraryA("PSAPI.dll");
        if (!library) return;
        memoryInfo = base::ExportedProcedure<GetProcessMemoryInfoFn>(library, "GetProcessMemoryInfo");
        moduleFileName = base::ExportedProcedure<GetModuleFileNameExFn>(library, "GetModuleFileNameExA");
        enumProcesses = base::ExportedProcedure<EnumProcessesFn>(library, "EnumProcesses");
    }
};

// A function-local static, so the library is loaded on the first call only and every later call
// shares the same pointers.
const ProcessStatus& Psapi() {
    static const ProcessStatus psapi;
    return psapi;
}

// The counters of GetProcessMemoryInfo, as its header lays them out.
struct MemoryCounters {
    DWORD cb;
    DWORD PageFaultCount;
    SIZE_T PeakWorkingSetSize;
    SIZE_T WorkingSetSize;
    // Six more SIZE_T counters bring the struct to the size that cb announces; only WorkingSetSize
    // is read.
    SIZE_T rest[6];
};

// Capacity of the id buffer; EnumProcesses fills at most sizeof ids bytes, so any processes past
// 1025 are left out of the list.
constexpr size_t kMostProcessIds = 1025;

// The dot is looked for in base::FileNameOf of the name, not in the whole text.
bool HasExtension(const std::string& name) { return base::FileNameOf(name).find('.') != std::string::npos; }

// The full path of a process's module named `name`, from a module snapshot
// of that process; empty when none lists it.
std::string ModulePathNamed(uint32_t pid, const std::string& name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snapshot == INVALID_HANDLE_VALUE) return {};
    std::string path;
    MODULEENTRY32 module{};
    module.dwSize = sizeof module;
    // Stops at the first module whose name matches without regard to case; `path` being non-empty
    // ends the loop.
    for (BOOL more = Module32First(snapshot, &module); more && path.empty(); more = Module32Next(snapshot, &module)) {
        if (base::SameTextIgnoringCase(module.szModule, name)) path = module.szExePath;
    }
    CloseHandle(snapshot);
    return path;
}

// The class the system gives the process; the snapshot's base priority only
// for a process this one may not query (not every system fills it with a
// thread priority).
uint32_t PriorityClassOf(uint32_t pid, long basePriority) {
    constexpr DWORD kQueryLimitedInformation = 0x1000;
    // When opening with the limited query right fails, the full query right is tried next.
    HANDLE process = OpenProcess(kQueryLimitedInformation, FALSE, pid);
    if (!process) process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
    if (process) {
        const DWORD priorityClass = GetPriorityClass(process);
        CloseHandle(process);
        // GetPriorityClass gives 0 on failure, and that case also falls through to the
        // base-priority mapping.
        if (priorityClass) return priorityClass;
    }
    return PriorityClassOfBasePriority(basePriority);
}

}  // namespace

std::string PriorityClassName(uint32_t priorityClass) {
    switch (priorityClass) {
        case NORMAL_PRIORITY_CLASS:
            return "Normal";
        case IDLE_PRIORITY_CLASS:
            return "Low";
        case HIGH_PRIORITY_CLASS:
            return "High";
        case REALTIME_PRIORITY_CLASS:
            return "Real-Time";
        case BELOW_NORMAL_PRIORITY_CLASS:
            return "Below-Normal";
        case ABOVE_NORMAL_PRIORITY_CLASS:
            return "Above-Normal";
        default:
            return {};
    }
}

// Base priority 0 means unknown and gives 0. Examples: 4 gives IDLE (anything below 6, negatives
// too), 7 gives BELOW_NORMAL, 8 gives NORMAL, 11 gives ABOVE_NORMAL, 13 to 23 give HIGH, and 24 or
// more give REALTIME.
uint32_t PriorityClassOfBasePriority(long basePriority) {
    if (basePriority == 0) return 0;
    if (basePriority < 6) return IDLE_PRIORITY_CLASS;
    if (basePriority < 8) return BELOW_NORMAL_PRIORITY_CLASS;
    if (basePriority < 10) return NORMAL_PRIORITY_CLASS;
    if (basePriority < 13) return ABOVE_NORMAL_PRIORITY_CLASS;
    if (basePriority > 23) return REALTIME_PRIORITY_CLASS;
    return HIGH_PRIORITY_CLASS;
}

// lower_bound needs records_ sorted by Pid, which RefreshProcesses does after gathering. When a
// Pid appears twice, the first record is returned.
const TFaultraProcessInfo* TFaultraProcessesList::find(uint32_t pid) const {
    const auto at = std::lower_bound(records_.begin(), records_.end(), pid,
                                     [](const auto& record, uint32_t id) { return record->Pid < id; });
    return at != records_.end() && (*at)->Pid == pid ? at->get() : nullptr;
}

TFaultraProcessInfo* TFaultraProcessesList::findRecord(uint32_t pid) {
    // Reuses the const search and drops const from its result; this is valid only because this
    // overload is called on a non-const list.
    return const_cast<TFaultraProcessInfo*>(static_cast<const TFaultraProcessesList*>(this)->find(pid));
}

// The path comes from GetModuleFileNameExA when the process opens and the call succeeds, and from
// `fallbackPath` otherwise. That is the snapshot's exe name before Vista and empty on NT4. A path
// that is empty after trimming adds no record. ThreadCount stays 0 here, for countThreads to fill.
void TFaultraProcessesList::addById(uint32_t pid, const std::string& fallbackPath) {
    std::string path = fallbackPath;
    uint32_t priorityClass = 0;
    uint32_t workingSet = 0;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (process) {
        char name[MAX_PATH] = "";
        if (Psapi().moduleFileName && Psapi().moduleFileName(process, nullptr, name, sizeof name) > 0) path = name;
        priorityClass = GetPriorityClass(process);
        MemoryCounters counters{};
        counters.cb = sizeof counters;
        if (Psapi().memoryInfo && Psapi().memoryInfo(process, &counters, sizeof counters)) {
            // The working set is truncated to 32 bits to fit the field.
            workingSet = static_cast<uint32_t>(counters.WorkingSetSize);
        }
        CloseHandle(process);
    }
    path = base::Trimmed(path);
    if (path.empty()) return;
    const ModuleFileFacts facts = ReadModuleFileFacts(path);
    auto record = std::make_unique<TFaultraProcessInfo>();
    record->Pid = pid;
    record->ImagePath = path;
    record->FileDescription = facts.description;
    record->FileVersion = facts.version;
    record->PriorityClass = priorityClass;
    record->WorkingSet = workingSet;
    records_.push_back(std::move(record));
}

// Every call adds a record, even when no path is found. WorkingSet stays 0, and ThreadCount comes
// from the snapshot.
void TFaultraProcessesList::addFromSnapshotEntry(uint32_t pid, const std::string& exeFile, long basePriority,
                                                 uint32_t threads) {
    auto record = std::make_unique<TFaultraProcessInfo>();
    record->Pid = pid;
    record->ImagePath = exeFile;
    // Only a name with an extension is looked up among the process's modules and read for file
    // facts; the snapshot name stays as ImagePath when no module matches.
    if (HasExtension(exeFile)) {
        const std::string path = ModulePathNamed(pid, base::FileNameOf(exeFile));
        if (!path.empty()) record->ImagePath = path;
        const ModuleFileFacts facts = ReadModuleFileFacts(record->ImagePath);
        record->FileDescription = facts.description;
        record->FileVersion = facts.version;
    }
    record->PriorityClass = PriorityClassOf(pid, basePriority);
    record->ThreadCount = threads;
    records_.push_back(std::move(record));
}

// Adds to ThreadCount, so it must run only when ThreadCount is still 0, that is, after addById.
// Threads whose owner has no record are skipped.
void TFaultraProcessesList::countThreads() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    THREADENTRY32 thread{};
    thread.dwSize = sizeof thread;
    TFaultraProcessInfo* last = nullptr;
    for (BOOL more = Thread32First(snapshot, &thread); more; more = Thread32Next(snapshot, &thread)) {
        // The last record found is kept, so a run of threads from one process needs a single
        // binary search.
        if (!last || last->Pid != thread.th32OwnerProcessID) last = findRecord(thread.th32OwnerProcessID);
        if (last) ++last->ThreadCount;
    }
    CloseHandle(snapshot);
}

void TFaultraProcessesList::RefreshProcesses() {
    records_.clear();
    const OsVersion os = RunningOsVersion();
    bool countedBySnapshot = false;
    // On NT4 the process ids come only from the process-status library; if it is absent, the list
    // stays empty.
    if (IsWindowsNT4(os)) {
        if (Psapi().enumProcesses) {
            DWORD ids[kMostProcessIds];
            DWORD bytes = 0;
            if (Psapi().enumProcesses(ids, sizeof ids, &bytes)) {
                for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) addById(ids[i], {});
            }
        }
    } else {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot != INVALID_HANDLE_VALUE) {
            // Set only when the snapshot opened; when it fails on Vista, thread counting still
            // runs and finds no records.
            countedBySnapshot = IsVistaOrLater(os);
            PROCESSENTRY32 entry{};
            entry.dwSize = sizeof entry;
            for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
                if (countedBySnapshot) {
                    addFromSnapshotEntry(entry.th32ProcessID, entry.szExeFile, entry.pcPriClassBase, entry.cntThreads);
                } else {
                    addById(entry.th32ProcessID, entry.szExeFile);
                }
            }
            CloseHandle(snapshot);
        }
    }
    // The sort must come before countThreads and any find, since both search by Pid.
    std::sort(records_.begin(), records_.end(), [](const auto& a, const auto& b) { return a->Pid < b->Pid; });
    if (!countedBySnapshot) countThreads();
}

// The shared instance; it stays empty until someone calls RefreshProcesses.
TFaultraProcessesList& RunningProcesses() {
    static TFaultraProcessesList processes;
    return processes;
}

}  // namespace faultra
