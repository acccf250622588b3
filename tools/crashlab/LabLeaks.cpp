#include "tools/crashlab/LabLeaks.h"

#include <cstdio>

#include "rtl/MemoryManager.h"

namespace crashlab {
namespace {

constexpr size_t kRawBlockSize = 100;
constexpr size_t kResizedFrom = 16;
constexpr size_t kResizedTo = 4000;
constexpr int kSmallBlocks = 10;
constexpr size_t kSmallBlockSize = 16;
constexpr size_t kOverrunBlockSize = 8;

// Kept where the compiler cannot see that nobody reads them.
void* volatile kept = nullptr;

__attribute__((noinline)) void LeakObject() { kept = new TLabLeakedRecord; }

__attribute__((noinline)) void LeakRawBlock() { kept = rtl::GetMemory(kRawBlockSize); }

__attribute__((noinline)) void LeakResizedBlock() {
    void* block = rtl::GetMemory(kResizedFrom);
    kept = rtl::ResizeMemory(block, kResizedTo);
}

__attribute__((noinline)) void LeakSmallBlocks() {
    for (int i = 0; i < kSmallBlocks; ++i) kept = new char[kSmallBlockSize];
}

}  // namespace

void LeakBlocks() {
    LeakObject();
    LeakRawBlock();
    LeakResizedBlock();
    LeakSmallBlocks();
    std::printf(
        "left unreleased: a TLabLeakedRecord, a raw block of %u bytes, a block resized to %u bytes, %d blocks of "
        "%u bytes\n",
        static_cast<unsigned>(kRawBlockSize), static_cast<unsigned>(kResizedTo), kSmallBlocks,
        static_cast<unsigned>(kSmallBlockSize));
    std::fflush(stdout);
}

void OverrunBlock() {
    char* volatile block = new char[kOverrunBlockSize];
    static_cast<volatile char*>(block)[kOverrunBlockSize] = 'x';
    delete[] block;
}

void ReleaseTwice() {
    char* volatile block = new char[kOverrunBlockSize];
    delete[] block;
    delete[] block;
}

}  // namespace crashlab
