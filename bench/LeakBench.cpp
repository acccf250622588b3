// Benchmark, not a test: a million allocations and releases of mixed sizes
// through the library's memory manager with the leak tracker in front of it
// (a header and footer, the allocating code's stack and frame returns, the
// live list) against the same without it, in alternating rounds of one run.
// Prints both times, their ratio (goal: at most 1.5) and the tracker's
// bytes per block beyond the recorded stack addresses (goal: at most 32).
//   bash scripts/bench-leaks.sh            (under Wine; leak-bench [operations per round])
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "crash/leaks/TrackedBlock.h"
#include "crash/leaks/TrackingAllocator.h"
#include "rtl/MemoryManager.h"

namespace {

constexpr double kRatioGoal = 1.5;
constexpr size_t kOverheadGoal = 32;
constexpr int kRounds = 10;
constexpr int kLiveBlocks = 64;
constexpr size_t kSizes[] = {8, 16, 24, 40, 64, 100, 256, 512, 1000, 2048};

// Each operation releases the oldest of the live blocks and allocates one
// of the next size.
__attribute__((noinline)) double SecondsFor(int operations) {
    char* live[kLiveBlocks] = {};
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < operations; ++i) {
        char*& slot = live[i % kLiveBlocks];
        delete[] slot;
        slot = new char[kSizes[i % std::size(kSizes)]];
        slot[0] = static_cast<char>(i);
    }
    for (char*& slot : live) delete[] slot;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int operations = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const rtl::MemoryManager plain = rtl::GetMemoryManager();
    faultra::InstallTrackingAllocator(faultra::kLeakDetectionOn | faultra::kReportOverruns);
    const rtl::MemoryManager tracking = rtl::GetMemoryManager();
    double plainBest = 1e30, trackedBest = 1e30;
    // Every round releases what it allocated, so the managers may change
    // between rounds; the best round of each counts.
    for (int round = 0; round < kRounds; ++round) {
        rtl::SetMemoryManager(plain);
        plainBest = std::min(plainBest, SecondsFor(operations));
        rtl::SetMemoryManager(tracking);
        trackedBest = std::min(trackedBest, SecondsFor(operations));
    }
    faultra::SetTrackingActive(false);
    const double ratio = trackedBest / plainBest;
    const size_t beyondStacks = faultra::kBlockOverhead - 2 * faultra::kStackWords * sizeof(uint32_t);
    std::printf("%d allocations and releases: %.3f s without the tracker, %.3f s with it, ratio %.2f (goal %.1f)\n",
                operations, plainBest, trackedBest, ratio, kRatioGoal);
    std::printf("tracker bytes per block: %u, of which %u beyond the %u stack addresses (goal %u)\n",
                static_cast<unsigned>(faultra::kBlockOverhead), static_cast<unsigned>(beyondStacks),
                static_cast<unsigned>(2 * faultra::kStackWords), static_cast<unsigned>(kOverheadGoal));
    return ratio <= kRatioGoal && beyondStacks <= kOverheadGoal ? 0 : 1;
}
