// Benchmark, not a test: the call stacks of 10 threads, each 40 frames deep,
// copied while suspended and walked with every frame resolved, against the
// same walks without resolving; then every instruction start of Mendora.exe's
// code resolved, against decoding those instructions alone. Prints the times
// and their ratios.
//   bash scripts/bench-stacks.sh            (under Wine; stack_bench MENDORA.EXE)
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "crash/debuginfo/lookup/ResolveAddress.h"
#include "crash/debuginfo/stack/CurrentThreadStack.h"
#include "crash/debuginfo/stack/SuspendedStacks.h"
#include "support/InstructionStarts.h"
#include "support/MappedImage.h"

namespace {

constexpr int kThreads = 10;
constexpr int kDepth = 40;
constexpr int kRounds = 20;

HANDLE finish = nullptr;
std::atomic<int> waiting{0};
uint32_t stackBases[kThreads];
volatile int sink;

__attribute__((noinline)) int Descend(int depth) {
    if (depth == 0) {
        ++waiting;
        WaitForSingleObject(finish, INFINITE);
        return sink;
    }
    const int below = Descend(depth - 1);
    return below + depth + sink;
}

DWORD WINAPI Deep(LPVOID slot) {
    stackBases[reinterpret_cast<intptr_t>(slot)] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(faultra::CurrentStackBase()));
    return static_cast<DWORD>(Descend(kDepth - 2));  // the thread's start and Deep make two more
}

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of a few rounds of copying and walking every thread's stack,
// each into a list of its own (one list would stop at 1025 entries).
double WalkTime(const std::vector<faultra::ThreadToWalk>& threads, bool resolve, size_t& entries) {
    double best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<faultra::TFaultraStackList> lists(threads.size());
        best = std::min(best, Seconds([&] {
            for (size_t i = 0; i < threads.size(); ++i) {
                faultra::SuspendedStacks stacks({threads[i]});
                stacks.take();
                stacks.walk(lists[i], resolve);
            }
        }));
        entries = 0;
        for (const auto& list : lists) entries += list.count();
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stack_bench MENDORA.EXE\n");
        return 2;
    }
    finish = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::vector<HANDLE> handles;
    std::vector<faultra::ThreadToWalk> threads;
    for (intptr_t i = 0; i < kThreads; ++i) {
        DWORD id = 0;
        handles.push_back(CreateThread(nullptr, 0, Deep, reinterpret_cast<LPVOID>(i), 0, &id));
        threads.push_back({id, handles.back(), 0, nullptr, 0});
    }
    while (waiting < kThreads) Sleep(1);
    for (int i = 0; i < kThreads; ++i) threads[i].stackBase = stackBases[i];

    size_t resolvedFrames = 0, bareFrames = 0;
    WalkTime(threads, true, resolvedFrames);  // the module records are made once
    const double resolved = WalkTime(threads, true, resolvedFrames);
    const double bare = WalkTime(threads, false, bareFrames);
    SetEvent(finish);
    for (HANDLE handle : handles) {
        WaitForSingleObject(handle, INFINITE);
        CloseHandle(handle);
    }
    std::printf("call stacks of %d threads, %d frames deep: %zu entries\n", kThreads, kDepth, resolvedFrames);
    std::printf("  resolved:     %8.2f ms\n", resolved * 1000);
    std::printf("  bare walk:    %8.2f ms (%zu entries)\n", bare * 1000, bareFrames);
    std::printf("  ratio:        %8.2f\n", resolved / bare);

    const faultra::testing::MappedImage mendora(argv[1]);
    std::vector<const uint8_t*> starts;
    const double decoding = Seconds([&] { starts = faultra::testing::InstructionStarts(mendora.code(), mendora.codeSize()); });
    size_t lines = 0;
    const double resolving = Seconds([&] {
        for (const uint8_t* start : starts) {
            const auto entry = faultra::ResolveAddress(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(start)), 0, false, true);
            lines += entry->Kind == faultra::kKindLine;
        }
    });
    std::printf("every instruction start of Mendora.exe's code: %zu addresses, %zu with a line\n", starts.size(), lines);
    std::printf("  resolved:     %8.2f s (%.2f us each)\n", resolving, resolving * 1e6 / starts.size());
    std::printf("  decoded only: %8.2f s\n", decoding);
    std::printf("  ratio:        %8.2f\n", resolving / decoding);
    return 0;
}
