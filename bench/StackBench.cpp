// stack-bench MENDORA.EXE: the call stacks of 10 threads, each 40 frames
// deep, copied while suspended and walked with every frame resolved, against
// the same walks without resolving; then every instruction start of
// Mendora.exe's code resolved, against decoding those instructions alone.
// Prints the medians and their ratios (scripts/bench-stacks.sh).
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "bench/Measure.h"
#include "crash/debuginfo/lookup/ResolveAddress.h"
#include "crash/debuginfo/stack/CurrentThreadStack.h"
#include "crash/debuginfo/stack/SuspendedStacks.h"
#include "tools/codeimage/InstructionStarts.h"
#include "tools/codeimage/MappedImage.h"

namespace {

constexpr int kThreads = 10;
constexpr int kDepth = 40;
// Rounds of the walks in one timed run: one round takes a few milliseconds.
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
    stackBases[reinterpret_cast<intptr_t>(slot)] =
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(faultra::CurrentStackBase()));
    return static_cast<DWORD>(Descend(kDepth - 2));  // the thread's start and Deep make two more
}

// Copies and walks every thread's stack, each into a list of its own (one
// list would stop at 1025 entries); gives the number of entries.
size_t WalkEveryThread(const std::vector<faultra::ThreadToWalk>& threads, bool resolve) {
    size_t entries = 0;
    for (const faultra::ThreadToWalk& thread : threads) {
        faultra::TFaultraStackList list;
        faultra::SuspendedStacks stacks({thread});
        stacks.take();
        stacks.walk(list, resolve);
        entries += list.count();
    }
    return entries;
}

bool WalkRounds(const std::vector<faultra::ThreadToWalk>& threads, bool resolve, size_t& entries) {
    for (int round = 0; round < kRounds; ++round) entries = WalkEveryThread(threads, resolve);
    return entries > 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stack-bench MENDORA.EXE\n");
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

    size_t bareEntries = 0, resolvedEntries = 0;
    const auto walks = bench::CompareMedians([&] { return WalkRounds(threads, false, bareEntries); },
                                             [&] { return WalkRounds(threads, true, resolvedEntries); });
    SetEvent(finish);
    for (HANDLE handle : handles) {
        WaitForSingleObject(handle, INFINITE);
        CloseHandle(handle);
    }
    if (!walks) return 1;
    std::printf("call stacks of %d threads, %d frames deep (%zu entries), medians of %d runs of %d rounds:\n", kThreads,
                kDepth, resolvedEntries, bench::kRuns, kRounds);
    std::printf("  resolved:     %8.2f ms a round\n", walks->subject * 1000 / kRounds);
    std::printf("  bare walk:    %8.2f ms a round (%zu entries)\n", walks->baseline * 1000 / kRounds, bareEntries);
    std::printf("  ratio:        %8.2f\n", walks->ratio());

    const codeimage::MappedImage mendora(argv[1]);
    std::vector<const uint8_t*> starts;
    size_t lines = 0;
    const auto resolving = bench::CompareMedians(
        [&] {
            starts = codeimage::InstructionStarts(mendora.code(), mendora.codeSize());
            return !starts.empty();
        },
        [&] {
            lines = 0;
            for (const uint8_t* start : starts) {
                const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(start));
                lines += faultra::ResolveAddress(address, 0, false, true)->Kind == faultra::kKindLine;
            }
            return lines > 0;
        });
    if (!resolving) return 1;
    std::printf("every instruction start of Mendora.exe's code (%zu, %zu with a line), medians of %d runs:\n",
                starts.size(), lines, bench::kRuns);
    std::printf("  resolved:     %8.2f s (%.2f us each)\n", resolving->subject,
                resolving->subject * 1e6 / starts.size());
    std::printf("  decoded only: %8.3f s\n", resolving->baseline);
    std::printf("  ratio:        %8.1f\n", resolving->ratio());
    return 0;
}
