#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "crash/debuginfo/disasm/RoutineLength.h"

namespace {

TEST(InstructionLength, RoutineLengthStopsAfterTheReturn) {
    // push ebp; mov ebp,esp; mov eax,[ebp+8]; pop ebp; ret; int3
    static const uint8_t takesFirst[] = {0x55, 0x8B, 0xEC, 0x8B, 0x45, 0x08, 0x5D, 0xC3, 0xCC};
    EXPECT_EQ(faultra::RoutineLength(takesFirst, 64), 8u);
    EXPECT_EQ(faultra::RoutineLength(takesFirst, 5), 5u);
    EXPECT_EQ(faultra::RoutineLength(takesFirst, 0), 0u);
    void* noAccess = VirtualAlloc(nullptr, 4096, MEM_COMMIT, PAGE_NOACCESS);
    EXPECT_EQ(faultra::RoutineLength(noAccess, 16), 1u);
    VirtualFree(noAccess, 0, MEM_RELEASE);
}

TEST(InstructionLength, RoutineLengthStopsWhereTheMemoryCannotBeRead) {
    // The scan from two bytes before a page that cannot be read runs into it.
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    auto* pages = static_cast<uint8_t*>(VirtualAlloc(nullptr, system.dwPageSize * 2, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(pages, nullptr);
    DWORD old;
    ASSERT_TRUE(VirtualProtect(pages + system.dwPageSize, system.dwPageSize, PAGE_NOACCESS, &old));
    uint8_t* end = pages + system.dwPageSize;
    std::memcpy(end - 2, "\x8B\x04", 2);
    EXPECT_EQ(faultra::RoutineLength(end - 2, 64), 1u);
    VirtualFree(pages, 0, MEM_RELEASE);
}

}  // namespace
