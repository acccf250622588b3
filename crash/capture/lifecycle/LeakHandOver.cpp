#include "crash/capture/lifecycle/LeakHandOver.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/PathPieces.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/StartUpFacts.h"
#include "crash/capture/handling/Dispatcher.h"
#include "crash/capture/lifecycle/RuntimeLifecycle.h"
#include "crash/config/ModuleData.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/config/WellKnownRoutines.h"
#include "crash/debuginfo/lookup/ResolveAddress.h"
#include "crash/debuginfo/modules/ModuleInfo.h"
#include "crash/debuginfo/stack/StackList.h"
#include "crash/leaks/LeakExceptions.h"
#include "crash/leaks/LeakReport.h"
#include "crash/leaks/TrackingAllocator.h"
#include "rtl/UnthrownObject.h"

namespace faultra {
namespace {

constexpr int kMultiFreeText = 154;
constexpr int kOverrunText = 155;
constexpr int kLeakTitleText = 105;
constexpr int kTotalSizeText = 108;
constexpr int kCountText = 109;

// Reported without a throw: a release may not throw.
template <class Misuse>
__attribute__((noinline)) void ReportMisuse(int text) {
    TFaultraModuleOptionsEx* options = RuntimeOptions();
    if (!Runtime().active || !options) return;
    const rtl::UnthrownObject<Misuse> misuse(options->GetText(text));
    ExceptionBeingHandled exception(misuse.get(), __builtin_return_address(0), false);
    exception.callingModule = Runtime().thisModule;
    exception.thread.stackCursor = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    Dispatch(exception);
}

void ReportOverrun() { ReportMisuse<EMemoryOverrun>(kOverrunText); }
void ReportSecondRelease() { ReportMisuse<EMultiFree>(kMultiFreeText); }

// The leaks of one report, gathered between reset and show.
struct LeakTotals {
    std::unique_ptr<TFaultraStackList> stack;
    int32_t totalSize = 0;
    int32_t count = 0;
    uint32_t address = 0;
    bool sameAddress = true;
};
LeakTotals totals;

// The options file: the temporary folder, the process and the module.
std::string OptionsFileName() {
    char folder[MAX_PATH] = "";
    GetTempPathA(sizeof folder, folder);
    char name[32];
    std::snprintf(name, sizeof name, "%08lX%08lX.bin", GetCurrentProcessId(),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(Runtime().thisModule)));
    return std::string(folder) + name;
}

// A routine of the module data's table, run when the table has it; its
// fault is shown with `failure`.
void RunWellKnownRoutine(uint8_t id, const char* failure) {
    try {
        if (auto* routine = reinterpret_cast<void (*)()>(FindWellKnownRoutine(id))) routine();
    } catch (...) {
        MessageBoxA(nullptr, failure, "Error", MB_OK | MB_ICONERROR);
    }
}

// Every unit has finalized: processor faults are mapped to exceptions again,
// so that a fault during the report (an event handler's) ends only its step.
bool ResetForLeaks() {
    RunWellKnownRoutine(kMapProcessorFaultsRoutine, "Error in SysUtils Initialization.");
    kRuntimeUnit.initialize();
    Runtime().initializing = false;
    const std::string kept = OptionsFileName();
    if (TFaultraModuleOptionsEx* options = RuntimeOptions();
        options && GetFileAttributesA(kept.c_str()) != INVALID_FILE_ATTRIBUTES) {
        SetOptionsStreamVersion(CurrentDataVersion);
        options->LoadFromFile(kept);
    }

    totals = LeakTotals{};
    totals.stack = std::make_unique<TFaultraStackList>();
    return RuntimeActive();
}

// Code a translation unit of its own holds, not a header's inlined or
// instantiated code.
bool InSourceFile(const TFaultraStackEntry& entry) {
    const std::string extension = base::ExtensionOf(entry.UnitFile.str());
    return extension == ".cpp" || extension == ".cc" || extension == ".cxx" || extension == ".c";
}

// The memory manager's own routines never ask for a block: a return address
// of theirs on the way out is a stale one, left by a release.
bool InMemoryManager(const TFaultraStackEntry& entry) { return entry.UnitFile.str() == "MemoryManager.cpp"; }

// Blocks the runtime allocates for itself are no program's leaks. Going out
// from the allocation, the calls inside headers (the C++ library's own
// containers and strings) lead to the code that asked for the block: the
// block is the program's when that is the program's source file, the
// runtime's when a frame of the runtime's own units (module-only in a module
// with a line table) comes first. Only those innermost frames count: the
// call sites further out come from a scan of the stack and may be stale
// return addresses of calls long finished. A first call site without a line
// is the C++ runtime's own code.
bool RuntimesOwnBlocks(const LeakedBlocks& group) {
    if (ResolveAddress(group.allocationAddresses.front(), 0, true, true)->Kind != kKindLine) return true;
    for (const uint32_t site : group.allocationAddresses) {
        if (site == 0) break;
        const auto entry = ResolveAddress(site, 0, false, true);
        if (entry->Kind == kKindModule && entry->Module && entry->Module->LineTable) return true;
        if (entry->Kind == kKindLine && InSourceFile(*entry) && !InMemoryManager(*entry)) return false;
    }
    return false;
}

void AddLeak(const LeakedBlocks& group) {
    if (RuntimesOwnBlocks(group)) return;
    const size_t before = totals.stack->count();
    AppendLeakGroup(*totals.stack, group);
    if (totals.stack->count() == before) return;
    totals.totalSize += group.totalSize;
    totals.count += group.count;
    const uint32_t first = group.allocationAddresses.front();
    if (totals.count == group.count)
        totals.address = first;
    else if (totals.address != first)
        totals.sameAddress = false;
}

void ShowLeaks() {
    TFaultraModuleOptionsEx* options = RuntimeOptions();
    if (options && totals.totalSize != 0 && totals.stack->count() > 0) {
        options->SetLogFlags(options->LogFlags() & ~(1u << CpuSections));
        char message[512];
        std::snprintf(message, sizeof message, "%s: %s=%d - %s=%d", options->GetText(kLeakTitleText).c_str(),
                      options->GetText(kTotalSizeText).c_str(), static_cast<int>(totals.totalSize),
                      options->GetText(kCountText).c_str(), static_cast<int>(totals.count));
        const rtl::UnthrownObject<EMemoryLeak> leak(message);
        void* address = totals.sameAddress ? reinterpret_cast<void*>(totals.address) : nullptr;
        ExceptionBeingHandled exception(leak.get(), address, false);
        exception.callingModule = Runtime().thisModule;
        exception.thread.preparedStack = totals.stack.get();
        Dispatch(exception);
    }
    totals = LeakTotals{};
    kRuntimeUnit.finalize();
    RunWellKnownRoutine(kUnmapProcessorFaultsRoutine, "Error in SysUtils Finalization.");
}

}  // namespace

void DeleteKeptOptions() { DeleteFileA(OptionsFileName().c_str()); }

void KeepOptionsForLeakReport() {
    if (TFaultraModuleOptionsEx* options = RuntimeOptions()) options->SaveToFile(OptionsFileName());
}

void PlugLeakHandOver() {
    SetMisuseHandOver({ReportOverrun, ReportSecondRelease});
    SetLeakReportHandOver({ResetForLeaks, AddLeak, ShowLeaks, DeleteKeptOptions});
}

}  // namespace faultra
