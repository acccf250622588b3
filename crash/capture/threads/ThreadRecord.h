#pragma once
#include <windows.h>

#include <cstdint>

namespace rtl {
class Thread;
}

namespace faultra {

#pragma pack(push, 1)
// One registered thread, laid out as other modules' runtimes expect it.
struct ThreadRecord {
    uint32_t ThreadId;
    HANDLE ThreadHandle;
    uint32_t ResumerThreadId;
    uint32_t PriorityHint;  // 0x80000000: none recorded
    rtl::Thread* ThreadObject;
    void* StackBase;
    void* SavedRunMethod;
    void* SavedThreadFunction;
    void* SavedStartAddress;
    void* SavedParameter;
    uint32_t ResumerStackSize;
    uint8_t* ResumerStack;  // copy of the resuming thread's stack, owned unless borrowed
    uint8_t BorrowedStack;
};
#pragma pack(pop)
static_assert(sizeof(ThreadRecord) == 49, "thread records are 49 bytes");

constexpr uint32_t kNoPriority = 0x80000000u;

}  // namespace faultra
