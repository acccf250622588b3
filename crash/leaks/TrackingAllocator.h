#pragma once
#include <cstdint>

#include "rtl/MemoryManager.h"

namespace faultra {

// Leak flags of the module data.
constexpr uint8_t kLeakDetectionOn = 0x01;
constexpr uint8_t kFoldSonsIntoObjects = 0x02;
constexpr uint8_t kDropHarmlessLeaks = 0x04;
constexpr uint8_t kReleaseLeaksAfterReport = 0x08;
constexpr uint8_t kReportOverruns = 0x10;

// What the tracker hands to the runtime when a block is misused: each raises
// its exception from inside the release or resize.
struct MisuseHandOver {
    void (*raiseOverrun)() = nullptr;
    void (*raiseSecondRelease)() = nullptr;
};
void SetMisuseHandOver(const MisuseHandOver& handOver);

// Puts the tracking allocator in front of the current memory manager: from
// then on every new block gets a header (where it was allocated) and a
// footer (to catch writes past its end) and joins the live list. It stays
// in place for good: blocks it made may still be released by the C++
// runtime's own clean-up after the last unit, and only it knows their
// headers.
void InstallTrackingAllocator(uint8_t leakFlags);
// New blocks get headers while active (cleared when the leak report begins).
void SetTrackingActive(bool active);
uint8_t LeakFlags();
// The manager the tracker passes blocks on to.
const rtl::MemoryManager& PreviousMemoryManager();

}  // namespace faultra
