/*
 * Raises the leak tracker's cases: objects and blocks left unreleased, a write one byte past a
 * block's end, and a block released twice. Each leaking allocation sits in a noinline function of
 * its own, so every leak has a distinct allocating call. Most results land in the volatile pointer
 * kept, so the compiler cannot drop an allocation as unused. Each store to kept overwrites the one
 * before, so every earlier block is held by nothing.
 */
#include "tools/crashlab/LabLeaks.h"

#include <cstdio>
#include <string>
#include <vector>

#include "rtl/MemoryManager.h"

namespace crashlab {
namespace {

constexpr size_t kRawBlockSize = 100;
constexpr size_t kResizedFrom = 16;
constexpr size_t kResizedTo = 4000;
constexpr int kSmallBlocks = 10;
constexpr size_t kSmallBlockSize = 16;
constexpr size_t kOverrunBlockSize = 8;
constexpr size_t kAssemblyIndexSize = 24;
constexpr size_t kAssemblyPagesSize = 200;
constexpr int kAssembliesInARow = 3;
constexpr size_t kUnheldBlockSize = 48;

// Kept where the compiler cannot see that nobody reads them.
void* volatile kept = nullptr;

__attribute__((noinline)) void LeakObject() { kept = new TLabLeakedRecord; }

__attribute__((noinline)) void LeakRawBlock() { kept = rtl::GetMemory(kRawBlockSize); }

// The 16-byte block is grown to 4000 bytes, and only the pointer ResizeMemory answers is kept, so
// the leak shows the resized block.
__attribute__((noinline)) void LeakResizedBlock() {
    void* block = rtl::GetMemory(kResizedFrom);
    kept = rtl::ResizeMemory(block, kResizedTo);
}

// All ten blocks come from this one call site, so they appear as ten leaks of one place.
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

// Each object allocates two more blocks, of 24 and 200 bytes, which only the destructor releases,
// and a leaked object never runs its destructor.
TLabLeakedAssembly::TLabLeakedAssembly() : index_(new char[kAssemblyIndexSize]), pages_(new char[kAssemblyPagesSize]) {}

TLabLeakedAssembly::~TLabLeakedAssembly() {
    delete[] index_;
    delete[] pages_;
}

// One alone, and a row of them from one place.
void LeakAssembly() {
    // One object is allocated from this line and three from the loop's line, 1 + 3 = 4 objects,
    // each with its two parts.
    kept = new TLabLeakedAssembly;
    for (int i = 0; i < kAssembliesInARow; ++i) kept = new TLabLeakedAssembly;
    std::printf("left unreleased: %d TLabLeakedAssembly objects of %u bytes, each with parts of %u and %u bytes\n",
                1 + kAssembliesInARow, static_cast<unsigned>(sizeof(TLabLeakedAssembly)),
                static_cast<unsigned>(kAssemblyIndexSize), static_cast<unsigned>(kAssemblyPagesSize));
    std::fflush(stdout);
}

// A cache of static storage: the C++ runtime releases it at exit, after
// the leak report.
std::vector<std::string>& NamesCache() {
    // It is filled by LeakBesideStatics, and each name is longer than a string's own buffer, so
    // every element holds a heap block of its own.
    static std::vector<std::string> cache;
    return cache;
}

// Nothing holds the block once this returns.
__attribute__((noinline)) void LeakUnheldBlock() { [[maybe_unused]] char* volatile block = new char[kUnheldBlockSize]; }

void LeakBesideStatics() {
    for (const char* name : {"a name longer than a string's own buffer", "another name of the cache, just as long",
                             "and a third one, to make it grow twice"})
        NamesCache().push_back(name);
    LeakUnheldBlock();
    std::printf("cached %u names; left unreleased: a block of %u bytes\n", static_cast<unsigned>(NamesCache().size()),
                static_cast<unsigned>(kUnheldBlockSize));
    std::fflush(stdout);
}

void OverrunBlock() {
    char* volatile block = new char[kOverrunBlockSize];
    // Index 8 of an 8-byte block is one past its end; because the store is volatile, it happens
    // before delete[] releases the block.
    static_cast<volatile char*>(block)[kOverrunBlockSize] = 'x';
    delete[] block;
}

void ReleaseTwice() {
    char* volatile block = new char[kOverrunBlockSize];
    // The volatile pointer is read again for the second delete[], so the same address is released
    // twice.
    delete[] block;
    delete[] block;
}

}  // namespace crashlab
