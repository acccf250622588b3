/*
 * Redirects routines by overwriting their first five bytes with a relative jump to a replacement,
 * and keeps the displaced instructions in a trampoline taken from a private executable heap.
 * detour decodes the whole instructions covered by the jump and copies them, relocates relative
 * branches that leave the copy, appends a jump back to the rest of the routine, and records the
 * saved bytes. undo writes those bytes back and frees the trampoline. A DetourList owns its heap
 * and undoes all its detours when destroyed, so trampolines stay usable only while the list lives.
 */
#include "crash/hook/Detours.h"

#include <cstring>

#include "base/MemoryAccess.h"
#include "base/ModuleAddress.h"
#include "crash/config/ModuleData.h"
#include "crash/config/OperatingSystem.h"
#include "crash/debuginfo/disasm/InstructionLength.h"
#include "crash/hook/HookErrors.h"
#include "crash/hook/ProtectedWrite.h"

namespace faultra {
namespace {

constexpr size_t kJumpSize = 5;
// Enough readable bytes to decode the instructions covering a jump.
constexpr size_t kDecodeWindow = kJumpSize + 15;

// rel32 is counted from the end of the jump; a target 0x1000 bytes past `at` gets the displacement
// 0x1000 - 5 = 0xFFB.
void PutJump(uint8_t* at, const void* target) {
    at[0] = 0xE9;
    const int32_t displacement =
        static_cast<int32_t>(reinterpret_cast<uintptr_t>(target) - reinterpret_cast<uintptr_t>(at) - kJumpSize);
    std::memcpy(at + 1, &displacement, 4);
}

struct CopiedInstruction {
    size_t offset;
    InstructionShape shape;
};

}  // namespace

void* ThroughImportThunk(void* address) {
    const auto* code = static_cast<const uint8_t*>(address);
    // Recognises "jmp dword ptr [abs32]", the bytes FF 25 followed by a 4-byte pointer address.
    // The address is returned unchanged when it is not such a thunk or the pointer cannot be read.
    if (!base::IsReadable(code, 6) || code[0] != 0xFF || code[1] != 0x25) return address;
    void* const* pointer;
    std::memcpy(&pointer, code + 2, sizeof pointer);
    return base::IsReadable(pointer, sizeof *pointer) ? *pointer : address;
}

DetourList::DetourList() : codeHeap_(HeapCreate(HEAP_CREATE_ENABLE_EXECUTE, 0, 0)) {}

DetourList::~DetourList() {
    undoAll();
    if (codeHeap_) HeapDestroy(codeHeap_);
}

void* DetourList::detour(void* routine, void* replacement, const std::string& nameForMessages) {
    auto* target = static_cast<uint8_t*>(routine ? ThroughImportThunk(routine) : nullptr);
    replacement = replacement ? ThroughImportThunk(replacement) : nullptr;
    if (!target) throw EProcNull(nameForMessages);
    // Outside the NT line, targets at 0x80000000 or above are refused with ESharedArea.
    if (!RunningOnNtLine() && reinterpret_cast<uintptr_t>(target) >= 0x80000000u)
        throw ESharedArea(base::ModuleFileNameOf(target));
    // Detouring a routine a second time returns its existing trampoline, and the new replacement
    // is ignored.
    for (const DetourRecord& record : records_)
        if (record.routine == target) return record.trampoline;

    const size_t readable = base::ReadableBytes(target, kDecodeWindow);
    // With fewer than five readable bytes there is no room for the jump.
    if (readable < kJumpSize || !codeHeap_) throw EHookingError(nameForMessages);

    // Whole instructions covering the jump that will overwrite them.
    std::vector<CopiedInstruction> copied;
    size_t n = 0;
    while (n < kJumpSize) {
        InstructionShape shape;
        // A byte that cannot be decoded is copied as a one-byte instruction with no branch.
        if (!DecodeInstructionShape(target + n, readable - n, shape)) {
            shape = {};
            shape.length = 1;
        }
        copied.push_back({n, shape});
        // n stops at the first instruction boundary at or past 5; instruction lengths 1, 2 and 3
        // give n = 6.
        n += shape.length;
    }
    // A destination inside [0, n) stays correct when copied as is, because the copy keeps the
    // original offsets.
    auto leavesCopy = [&](const CopiedInstruction& c, int32_t displacement) {
        const intptr_t destination = static_cast<intptr_t>(c.offset + c.shape.length) + displacement;
        return destination < 0 || destination >= static_cast<intptr_t>(n);
    };
    auto displacementOf = [&](const CopiedInstruction& c) -> int32_t {
        if (c.shape.branch == InstructionShape::Branch::Relative8)
            return static_cast<int8_t>(target[c.offset + c.shape.displacementOffset]);
        int32_t value;
        std::memcpy(&value, target + c.offset + c.shape.displacementOffset, 4);
        return value;
    };

    // A short branch that leaves the copy cannot reach its original target from the trampoline
    // with rel8, so each one needs its own 5-byte long jump.
    size_t outsideShortJumps = 0;
    for (const CopiedInstruction& c : copied)
        if (c.shape.branch == InstructionShape::Branch::Relative8 && leavesCopy(c, displacementOf(c)))
            ++outsideShortJumps;
    // Trampoline layout: the copied bytes, the jump back, then one long jump per outgoing short
    // branch; with n = 6 and one such branch the size is 6 + 5 + 5 = 16.
    const size_t size = n + kJumpSize * outsideShortJumps + kJumpSize;

    auto* trampoline = static_cast<uint8_t*>(HeapAlloc(codeHeap_, 0, size));
    if (!trampoline) throw EHookingError(nameForMessages);
    std::memcpy(trampoline, target, n);

    // Relocate branches that leave the copied bytes. Short ones are sent to a
    // long jump placed after the jump back, in order.
    uint8_t* farJump = trampoline + n + kJumpSize;
    for (const CopiedInstruction& c : copied) {
        if (c.shape.branch == InstructionShape::Branch::None) continue;
        const int32_t displacement = displacementOf(c);
        if (!leavesCopy(c, displacement)) continue;
        const uint8_t* originalTarget = target + c.offset + c.shape.length + displacement;
        uint8_t* field = trampoline + c.offset + c.shape.displacementOffset;
        const uint8_t* nextInstruction = trampoline + c.offset + c.shape.length;
        if (c.shape.branch == InstructionShape::Branch::Relative8) {
            PutJump(farJump, originalTarget);
            *field = static_cast<uint8_t>(static_cast<int8_t>(farJump - nextInstruction));
            farJump += kJumpSize;
        } else {
            // A rel32 branch is re-aimed from its new place in the trampoline straight at the
            // original target.
            const int32_t relocated = static_cast<int32_t>(originalTarget - nextInstruction);
            std::memcpy(field, &relocated, 4);
        }
    }
    // The jump back lands on the first original instruction that was not copied.
    PutJump(trampoline + n, target + n);
    FlushInstructionCache(GetCurrentProcess(), trampoline, size);

    DetourRecord record{target, trampoline, size, std::vector<uint8_t>(target, target + n)};
    // The saved bytes are taken before the jump overwrites them. If the write fails, the
    // trampoline is freed and nothing is recorded.
    if (!WriteJump(target, replacement)) {
        HeapFree(codeHeap_, 0, trampoline);
        throw EHookingError(nameForMessages);
    }
    records_.push_back(std::move(record));
    return trampoline;
}

// Looks up the export only when no address was given and the module is already loaded. It returns
// null when the address cannot be resolved.
void* DetourList::detourByExport(void* address, const char* moduleName, const char* exportName, void* replacement) {
    if (!address && moduleName && exportName) {
        if (HMODULE module = GetModuleHandleA(moduleName))
            address = reinterpret_cast<void*>(GetProcAddress(module, exportName));
    }
    if (!address || !replacement) return address;
    return detour(address, replacement, std::string(moduleName ? moduleName : "") + "." + (exportName ? exportName : ""));
}

void* DetourList::detourWellKnown(uint8_t routineId, void* replacement) {
    void* routine = FindWellKnownRoutine(routineId);
    if (!routine) return nullptr;
    return detour(routine, replacement, "SymbolID = " + std::to_string(routineId));
}

// Accepts either address, so callers can pass the trampoline that detour returned.
bool DetourList::undo(void* routineOrTrampoline) {
    for (auto it = records_.begin(); it != records_.end(); ++it) {
        if (it->routine != routineOrTrampoline && it->trampoline != routineOrTrampoline) continue;
        ProtectedWrite(it->routine, it->savedBytes.data(), it->savedBytes.size());
        HeapFree(codeHeap_, 0, it->trampoline);
        records_.erase(it);
        return true;
    }
    return false;
}

// Each undo erases the back record, so the loop works from newest to oldest and ends when the list
// is empty.
void DetourList::undoAll() {
    while (!records_.empty()) undo(records_.back().routine);
}

}  // namespace faultra
