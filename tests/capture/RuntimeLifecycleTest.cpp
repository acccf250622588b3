/*
 * Runs the runtime's start-up and shut-down units around an application unit of probe routines. A
 * trace callback appends each named step to a shared list, and the test checks the exact order of
 * those steps. CARRIES_RUNTIME_DATA picks both the suite name and the expected steps: with data
 * the runtime reads options, keeps a thread registry and installs capture points; without data it
 * logs a single step in their place. A second test makes a processor fault at one traced step, to
 * show that start-up stops there while the program runs on. A third test detours a well-known
 * routine and follows the jump written into it.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "crash/capture/MemoryReserve.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/StartUpFacts.h"
#include "crash/capture/lifecycle/RuntimeLifecycle.h"
#include "crash/capture/threads/ThreadWrappers.h"
#include "crash/config/ModuleData.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/debuginfo/stack/CurrentThreadStack.h"
#include "crash/hook/HookingLayer.h"
#include "rtl/Application.h"
#include "rtl/ProcessorExceptions.h"

namespace {

// This list is shared by the trace callbacks and the probes, and each test clears it first.
// Without that, steps from an earlier test would remain in it.
std::vector<std::string> steps;
void Record(const char* step) { steps.push_back(step); }
// These are the application unit's init and final routines. Their positions in the list show that
// the runtime starts before them and ends after them.
void ProbeInit() { steps.push_back("application init"); }
void ProbeFinal() { steps.push_back("application final"); }

// A thread body that returns at once. It is created inside the body to see whether the runtime
// registers new threads.
DWORD WINAPI Returns(LPVOID) { return 0; }

#if CARRIES_RUNTIME_DATA
// The suite name records which build variant ran, so the results of the two builds stay apart.
#define LIFECYCLE_SUITE RuntimeLifecycleWithData
#else
#define LIFECYCLE_SUITE RuntimeLifecycleWithoutData
#endif

// The program's unit order: hooking layer, development-environment test,
// runtime, then the application's own units.
TEST(LIFECYCLE_SUITE, StartsBeforeAndEndsAfterTheApplicationsUnits) {
    steps.clear();
    // From here each lifecycle step is passed to Record. The trace is reset to nullptr after
    // RunWithUnits so that later code is not traced.
    faultra::SetLifecycleTrace(Record);
    const rtl::Unit units[] = {faultra::kHookUnit, faultra::kCoreUnit, faultra::kRuntimeUnit,
                               {"Application", ProbeInit, ProbeFinal}};
    // Set inside the body and checked after shutdown, because by then the registry itself has been
    // freed.
    bool registered = false;
    rtl::RunWithUnits(units, [&] {
        steps.push_back("body");
        EXPECT_EQ(faultra::RuntimeActive(), CARRIES_RUNTIME_DATA == 1);
        // By the time application code runs, the runtime has left its initializing state and holds
        // the memory reserve.
        EXPECT_FALSE(faultra::Runtime().initializing);
        EXPECT_TRUE(faultra::MemoryReserve::Held());
        DWORD id = 0;
        // The thread returns at once. The 5000 ms wait only bounds the test if it does not.
        HANDLE thread = CreateThread(nullptr, 0, Returns, nullptr, 0, &id);
        WaitForSingleObject(thread, 5000);
        // The registry may be absent, so the check is guarded. The read lock keeps the list steady
        // while the new thread is looked up and entry 0 is checked to be the main thread.
        if (faultra::TFaultraThreadsList* registry = faultra::ThreadRegistry()) {
            faultra::TFaultraThreadsList::ReadLock hold(*registry);
            registered = registry->findById(id) >= 0;
            EXPECT_EQ(registry->at(0)->ThreadId, GetCurrentThreadId());
        }
        CloseHandle(thread);
        if (CARRIES_RUNTIME_DATA) {
            ASSERT_NE(faultra::RuntimeOptions(), nullptr);
            EXPECT_EQ(faultra::RuntimeOptions()->GetText(3), "Lifecycle test");
            EXPECT_EQ(&faultra::CurrentFaultraLogOptions(), faultra::RuntimeOptions());
            // The body runs on the main thread, so its own stack base must equal the base the
            // start-up facts recorded.
            EXPECT_EQ(faultra::StartUpFacts().mainStackBase, faultra::CurrentStackBase());
        } else {
            EXPECT_EQ(faultra::RuntimeOptions(), nullptr);
        }
    });
    faultra::SetLifecycleTrace(nullptr);

    EXPECT_EQ(registered, CARRIES_RUNTIME_DATA == 1);
    // Without runtime data, the options, thread-registry and capture-point steps and their removal
    // are replaced by one "no runtime data" step. "thread registry freed" and "inactive" are still
    // traced on the way out.
    const std::vector<std::string> withData = {"internal error handler", "unit markers", "options",
                                               "thread registry", "capture points", "application init", "body",
                                               "application final", "capture points removed",
                                               "thread registry freed", "inactive"};
    const std::vector<std::string> withoutData = {"internal error handler", "unit markers", "no runtime data",
                                                  "application init", "body", "application final",
                                                  "thread registry freed", "inactive"};
    EXPECT_EQ(steps, CARRIES_RUNTIME_DATA ? withData : withoutData);
    // After shutdown the runtime stays in its finalizing state and has no hooking layer, reserve
    // or registry left.
    EXPECT_FALSE(faultra::RuntimeActive());
    EXPECT_TRUE(faultra::Runtime().finalizing);
    EXPECT_EQ(faultra::HookingLayer::Current(), nullptr);
    EXPECT_FALSE(faultra::MemoryReserve::Held());
    EXPECT_EQ(faultra::ThreadRegistry(), nullptr);
}

// The pointer is volatile, so the read through it below must really be performed and faults.
int* volatile nowhere = nullptr;
void FaultAtUnitMarkers(const char* step) {
    steps.push_back(step);
    // At the "unit markers" step the read through the null pointer faults. to_string never
    // completes, so nothing more is pushed at that step.
    if (std::string(step) == "unit markers") steps.push_back(std::to_string(*static_cast<volatile int*>(nowhere)));
}

// A processor fault inside the runtime's start-up ends the start-up, as any
// fault of a protected section does; the program runs on.
TEST(LIFECYCLE_SUITE, AccessViolationInsideStartUpDoesNotReachTheProgram) {
    steps.clear();
    faultra::SetLifecycleTrace(FaultAtUnitMarkers);
    // The processor-exceptions unit comes first, so that faults are mapped before the runtime's
    // start-up runs.
    const rtl::Unit units[] = {rtl::kProcessorExceptionsUnit, faultra::kHookUnit, faultra::kCoreUnit,
                               faultra::kRuntimeUnit, {"Application", ProbeInit, ProbeFinal}};
    // The fault must not escape RunWithUnits. The expected list shows start-up stopping after
    // "unit markers", while the application still initializes, runs and finalizes, and shutdown
    // still frees the registry.
    EXPECT_NO_THROW(rtl::RunWithUnits(units, [] { steps.push_back("body"); }));
    faultra::SetLifecycleTrace(nullptr);
    const std::vector<std::string> expected = {"internal error handler", "unit markers", "application init", "body",
                                               "application final", "thread registry freed", "inactive"};
    EXPECT_EQ(steps, expected);
}

void StandIn() {}

TEST(LIFECYCLE_SUITE, WellKnownRoutinesAreDetouredThroughTheModuleData) {
    // Routine 1 is the application's exception box; linking it in puts it in
    // the routine table.
    volatile auto ShowException = &rtl::Application::ShowException;
    (void)ShowException;
    // DetourList keeps a record of each detour it makes. undo takes the trampoline that
    // detourWellKnown returned.
    faultra::DetourList detours;
    // Without runtime data there is no routine table. The call then returns null and leaves no
    // record.
    void* trampoline = detours.detourWellKnown(1, reinterpret_cast<void*>(&StandIn));
    if (!CARRIES_RUNTIME_DATA) {
        EXPECT_EQ(trampoline, nullptr);
        EXPECT_TRUE(detours.records().empty());
        return;
    }
    ASSERT_NE(trampoline, nullptr);
    const auto* routine = static_cast<const uint8_t*>(faultra::FindWellKnownRoutine(1));
    // The first byte is checked, then the next four bytes are read as a signed displacement
    // counted from the end of those five bytes. For example, a routine at 0x1000 and StandIn at
    // 0x2000 give 0x2000 − 0x1005 = 0xFFB.
    ASSERT_EQ(routine[0], 0xE9);
    int32_t displacement;
    // memcpy reads the displacement, which sits unaligned at routine + 1.
    std::memcpy(&displacement, routine + 1, 4);
    EXPECT_EQ(routine + 5 + displacement, reinterpret_cast<const uint8_t*>(&StandIn));
    EXPECT_EQ(detours.detourWellKnown(200, reinterpret_cast<void*>(&StandIn)), nullptr);  // not in the table
    // undo with the trampoline puts back the routine's own first byte.
    EXPECT_TRUE(detours.undo(trampoline));
    EXPECT_NE(routine[0], 0xE9);
}

}  // namespace
