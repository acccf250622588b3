/*
 * Intercepts thread creation, resumption and exit in patched modules so that every thread the
 * program starts has a record in the registry. CreateThreadWrapper builds the record and always
 * creates the thread suspended. It sends the start through PlainThreadStart or LibraryThreadStart,
 * or puts RunMethodWrapper into the thread class's run-method slot. Each of those entry points
 * later reads its saved original entry and parameter back from the record under the write lock.
 * ResumeThreadWrapper keeps a copy of the resuming thread's stack, and ExitThreadWrapper removes
 * the record. When this module forwards, each change is mirrored into the main program's registry
 * through its exports.
 */
#include "crash/capture/threads/ThreadWrappers.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>

#include "base/ExportedProcedure.h"
#include "base/MemoryAccess.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/ThreadCaptureState.h"
#include "crash/config/ThrownTypes.h"
#include "crash/debuginfo/stack/CurrentThreadStack.h"
#include "crash/hook/HookingLayer.h"
#include "rtl/Thread.h"

namespace faultra {
namespace {

// While this is null the wrappers pass every call straight to the system; it is set only through
// SetThreadRegistry.
TFaultraThreadsList* registry = nullptr;
void (*threadExceptionCapture)() = nullptr;

// How close a start address must be to the library's routine to be it.
constexpr uintptr_t kRoutineProximity = 65;

// For a routine at 0x401000, an address of 0x401041 (65 past it) counts as near, while 0x401042
// and anything below 0x401000 do not.
bool Near(const void* address, const void* routine) {
    const auto a = reinterpret_cast<uintptr_t>(address);
    const auto r = reinterpret_cast<uintptr_t>(routine);
    return a >= r && a - r <= kRoutineProximity;
}

// The system's own functions, fetched by name on first use.
template <class F>
F Kernel32Function(const char* name) {
    return base::ExportedProcedure<F>(GetModuleHandleA("kernel32.dll"), name);
}

using CreateThreadFn = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD);
using ResumeThreadFn = DWORD(WINAPI*)(HANDLE);
using ExitThreadFn = VOID(WINAPI*)(DWORD);

// These are fetched once from kernel32's exports rather than through an import table, so the
// wrappers reach the system functions and not themselves.
CreateThreadFn SystemCreateThread() {
    static const auto f = Kernel32Function<CreateThreadFn>("CreateThread");
    return f;
}
ResumeThreadFn SystemResumeThread() {
    static const auto f = Kernel32Function<ResumeThreadFn>("ResumeThread");
    return f;
}
ExitThreadFn SystemExitThread() {
    static const auto f = Kernel32Function<ExitThreadFn>("ExitThread");
    return f;
}

// The main program's registry exports, when this module forwards to it.
template <class F>
F MainProgramExport(const char* name) {
    // This is null when not forwarding, and every caller then skips mirroring.
    const RuntimeState& state = Runtime();
    return state.forwarding ? base::ExportedProcedure<F>(state.mainModule, name) : nullptr;
}

bool Active() { return Runtime().active && registry; }

// Under the write lock: sets the calling thread's stack base and reads one
// saved field of its record; null when it has no record.
template <class Field>
Field SavedOfCurrentThread(Field ThreadRecord::*field, void** parameter) {
    if (!registry) return nullptr;
    TFaultraThreadsList::WriteLock hold(*registry);
    const int index = registry->findById(GetCurrentThreadId());
    if (index < 0) return nullptr;
    ThreadRecord* record = registry->at(index);
    record->StackBase = CurrentStackBase();
    if (parameter) *parameter = record->SavedParameter;
    return record->*field;
}

// The argument is ignored: the caller's original parameter is read back from the record. With no
// record, the thread returns 0xFFFFFFFF.
DWORD WINAPI PlainThreadStart(LPVOID) {
    void* parameter = nullptr;
    auto start = reinterpret_cast<LPTHREAD_START_ROUTINE>(SavedOfCurrentThread(&ThreadRecord::SavedStartAddress, &parameter));
    return start ? start(parameter) : static_cast<DWORD>(-1);
}

// The start record still carries the caller's parameter, but the value used is the one saved in
// the thread record; with no record the result is -1.
int LibraryThreadStart(void*) {
    void* parameter = nullptr;
    auto function = reinterpret_cast<rtl::ThreadFunction>(SavedOfCurrentThread(&ThreadRecord::SavedThreadFunction, &parameter));
    return function ? function(parameter) : -1;
}

using RunMethod = void(__thiscall*)(rtl::Thread*);

// The first pointer-sized word of the object is taken as its vtable.
void** VtableOf(rtl::Thread* thread) { return *reinterpret_cast<void***>(thread); }

// Stands in the run-method slot of every registered thread class.
void __thiscall RunMethodWrapper(rtl::Thread* self) {
    RunMethod method = nullptr;
    bool ownThread = false;
    if (registry) {
        TFaultraThreadsList::WriteLock hold(*registry);
        const int index = registry->findByObject(self);
        if (index >= 0) {
            ThreadRecord* record = registry->at(index);
            record->StackBase = CurrentStackBase();
            method = reinterpret_cast<RunMethod>(record->SavedRunMethod);
            ownThread = record->ThreadId == GetCurrentThreadId();
        }
    }
    // Not registered: the class's own method, as recorded when it was replaced.
    if (!method)
        method = reinterpret_cast<RunMethod>(ReplaceVirtualSlot(VtableOf(self), rtl::Thread::kRunMethodSlot,
                                                                reinterpret_cast<void*>(&RunMethodWrapper)));
    // Running the wrapper itself would recurse forever, so a slot that already holds it ends the
    // call.
    if (!method || method == &RunMethodWrapper) return;
    try {
        method(self);
    } catch (...) {
        // Capture runs only when the record's thread id matches the running thread. The exception
        // is then rethrown, so the thread's own handling still sees it.
        if (ownThread && threadExceptionCapture) threadExceptionCapture();
        throw;
    }
}

}  // namespace

void SetThreadExceptionCapture(void (*capture)()) { threadExceptionCapture = capture; }

TFaultraThreadsList* ThreadRegistry() { return registry; }
void SetThreadRegistry(TFaultraThreadsList* newRegistry) { registry = newRegistry; }

// Threads of the runtime's four own classes, matched by demangled name, are neither wrapped nor
// kept in the registry.
bool IsRuntimeOwnThread(const rtl::Thread* thread) {
    const std::string name = ThreadObjectClassName(thread);
    for (const char* own :
         {"faultra::TExceptionThread", "faultra::TFreezeThread", "faultra::TSendDialogThread", "faultra::TSendThread"})
        if (name == own) return true;
    return false;
}

std::string ThreadObjectClassName(const rtl::Thread* thread) {
    // The object's vtable pointer, then the type_info pointer just before the vtable.
    if (!thread || !base::IsReadable(thread, sizeof(void*))) return {};
    const auto* const* vtable = *reinterpret_cast<const void* const* const*>(thread);
    if (!base::IsReadable(vtable - 1, sizeof(void*))) return {};
    const auto* type = static_cast<const std::type_info*>(vtable[-1]);
    if (!base::IsReadable(type, 2 * sizeof(void*))) return {};
    return DemangledName(*type);
}

HANDLE WINAPI CreateThreadWrapper(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                                  LPVOID parameter, DWORD creationFlags, LPDWORD threadId) {
    // While inactive, the system function gets exactly the caller's arguments.
    if (!Active()) return SystemCreateThread()(security, stackSize, start, parameter, creationFlags, threadId);
    registry->purge();
    ThreadRecord* record = registry->newRecord(false);
    record->SavedParameter = parameter;
    DWORD localId = 0;
    // A local id lets the record get the thread id even when the caller passed null.
    if (!threadId) threadId = &localId;

    LPTHREAD_START_ROUTINE actualStart = start;
    bool ownThread = false;
    // There are three cases. A start not near RawThreadStart goes through PlainThreadStart. A
    // thread object keeps its start, but its run method is replaced. Any other library thread
    // function goes through LibraryThreadStart.
    if (!Near(reinterpret_cast<void*>(start), reinterpret_cast<void*>(&rtl::RawThreadStart))) {
        record->SavedStartAddress = reinterpret_cast<void*>(start);
        actualStart = PlainThreadStart;
    } else {
        auto* startRecord = static_cast<rtl::ThreadStartRecord*>(parameter);
        if (Near(reinterpret_cast<void*>(startRecord->function), reinterpret_cast<void*>(&rtl::ThreadObjectProc))) {
            auto* thread = static_cast<rtl::Thread*>(startRecord->parameter);
            record->SavedThreadFunction = reinterpret_cast<void*>(startRecord->function);
            record->SavedParameter = thread;
            record->ThreadObject = thread;
            ownThread = IsRuntimeOwnThread(thread);
            if (!ownThread)
                record->SavedRunMethod = ReplaceVirtualSlot(VtableOf(thread), rtl::Thread::kRunMethodSlot,
                                                            reinterpret_cast<void*>(&RunMethodWrapper));
        } else {
            record->SavedThreadFunction = reinterpret_cast<void*>(startRecord->function);
            record->SavedParameter = startRecord->parameter;
            // Only the function in the caller's start record is swapped; its parameter is left as
            // it is.
            startRecord->function = LibraryThreadStart;
        }
    }

    // The thread is always created suspended, so its record is appended before it can run and look
    // itself up; otherwise SavedOfCurrentThread would find nothing.
    HANDLE handle = SystemCreateThread()(security, stackSize, actualStart, parameter, CREATE_SUSPENDED, threadId);
    // A failed creation or one of the runtime's own threads leaves the record unregistered, so it
    // is freed.
    if (handle && !ownThread) {
        record->ThreadId = *threadId;
        record->ThreadHandle = handle;
        {
            TFaultraThreadsList::WriteLock hold(*registry);
            registry->append(record);
        }
        using CreateEntry = void(__stdcall*)(ThreadRecord*);
        if (auto mirror = MainProgramExport<CreateEntry>("FaultraLog_CallCreateThread")) mirror(record);
    } else {
        std::free(record);
    }
    // The thread is resumed here only when creationFlags is exactly 0. Going through
    // ResumeThreadWrapper means the creator's stack is copied.
    if (handle && creationFlags == 0) ResumeThreadWrapper(handle);
    return handle;
}

DWORD WINAPI ResumeThreadWrapper(HANDLE thread) {
    if (Active() && !CurrentCaptureState().RegistryBypass) {
        ThreadRecord* found = nullptr;
        {
            TFaultraThreadsList::WriteLock hold(*registry);
            const int index = registry->findByHandle(thread);
            if (index >= 0) {
                found = registry->at(index);
                found->ResumerThreadId = GetCurrentThreadId();
                // Only a copy this registry owns is freed; a borrowed one belongs to another
                // module.
                if (!found->BorrowedStack) std::free(found->ResumerStack);
                found->ResumerStack = nullptr;
                found->BorrowedStack = 0;
                const auto* position = static_cast<const uint8_t*>(__builtin_frame_address(0));
                const auto* base = static_cast<const uint8_t*>(CurrentStackBase());
                // The copy spans from this frame up to the stack base: a frame at 0x12F000 under a
                // base of 0x130000 gives 0x1000 bytes; a base at or below the frame gives none.
                found->ResumerStackSize = base > position ? static_cast<uint32_t>(base - position) : 0;
                if (found->ResumerStackSize && base::IsReadable(position, found->ResumerStackSize)) {
                    found->ResumerStack = static_cast<uint8_t*>(std::malloc(found->ResumerStackSize));
                    if (found->ResumerStack) std::memcpy(found->ResumerStack, position, found->ResumerStackSize);
                }
            }
        }
        // Mirroring happens after the write lock is released.
        if (found) {
            if (auto mirror = MainProgramExport<void(__stdcall*)(HANDLE, ThreadRecord*)>("FaultraLog_CallResumeThread"))
                mirror(thread, found);
        }
    }
    return SystemResumeThread()(thread);
}

VOID WINAPI ExitThreadWrapper(DWORD exitCode) {
    if (Active()) {
        registry->removeCurrent();
        // While the runtime is finalizing, only the local record is removed and nothing is
        // mirrored.
        if (!Runtime().finalizing) {
            if (auto mirror = MainProgramExport<void(__stdcall*)()>("FaultraLog_CallExitThread")) mirror();
        }
    }
    SystemExitThread()(exitCode);
    // ExitThread ends the calling thread and never returns here.
    __builtin_unreachable();
}

// This patches the three kernel32 imports of each listed module; all three calls share the same
// `replaced` output.
void InstallThreadWrappers(ImportPatchList& patches, const std::vector<std::string>& modules) {
    void* replaced = nullptr;
    patches.patchModules(modules, "kernel32.dll", true, replaced, reinterpret_cast<void*>(&CreateThreadWrapper),
                         "CreateThread");
    patches.patchModules(modules, "kernel32.dll", true, replaced, reinterpret_cast<void*>(&ResumeThreadWrapper),
                         "ResumeThread");
    patches.patchModules(modules, "kernel32.dll", true, replaced, reinterpret_cast<void*>(&ExitThreadWrapper),
                         "ExitThread");
}

}  // namespace faultra
