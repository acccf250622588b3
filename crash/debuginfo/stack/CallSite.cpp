#include "crash/debuginfo/stack/CallSite.h"

#include <cstring>

#include "base/MemoryAccess.h"
#include "crash/debuginfo/stack/ImportThunk.h"

namespace faultra {
namespace {

constexpr int32_t kNearDisplacement = 0x4000;

const uint8_t* At(uint32_t address) { return reinterpret_cast<const uint8_t*>(uintptr_t{address}); }

bool Readable(uint32_t address, size_t length) { return base::IsReadable(At(address), length); }

uint32_t U32At(uint32_t address) {
    uint32_t value;
    std::memcpy(&value, At(address), 4);
    return value;
}

bool InRange(uint8_t value, uint8_t low, uint8_t high) { return value >= low && value <= high; }

// A ModRM byte of CALL [reg+disp] with any base register but esp (whose
// forms carry a SIB byte and are tested apart).
bool DisplacedRegister(uint8_t modrm, uint8_t base) {
    return InRange(modrm, base, base + 3) || InRange(modrm, base + 5, base + 7);
}

}  // namespace

CallFrames CallFramesBehind(uint32_t r) {
    CallFrames frames;
    const auto add = [&frames](uint32_t address) { frames.addresses[frames.count++] = address; };
    if (r < 7 || !Readable(r - 7, 7)) return frames;
    const uint8_t* b = At(r);
    if (b[-5] == 0xE8) {  // CALL rel32
        const uint32_t target = r + U32At(r - 4);
        if (!Readable(target, 1)) return frames;
        const uint32_t entry = SkipImportThunk(target);
        if (Readable(entry, 5) && *At(entry) != 0xE8) add(entry);
        add(r - 5);
    } else if (b[-2] == 0xFF && InRange(b[-1], 0xD0, 0xD7)) {  // CALL reg
        add(r - 2);
    } else if (b[-2] == 0xFF && (InRange(b[-1], 0x10, 0x13) || InRange(b[-1], 0x16, 0x17))) {  // CALL [reg]
        add(r - 2);
    } else if (b[-3] == 0xFF && DisplacedRegister(b[-2], 0x50)) {  // CALL [reg+disp8]
        // Trusted only after a MOV that loaded the register.
        if (b[-5] == 0x8B || b[-6] == 0x8B) add(r - 3);
    } else if (b[-6] == 0xFF && DisplacedRegister(b[-5], 0x90)) {  // CALL [reg+disp32]
        const auto displacement = static_cast<int32_t>(U32At(r - 4));
        if (displacement >= -kNearDisplacement && displacement <= kNearDisplacement) add(r - 6);
    } else if (b[-3] == 0xFF && b[-2] == 0x14 && b[-1] == 0x24) {  // CALL [esp]
        add(r - 3);
    } else if (b[-4] == 0xFF && b[-3] == 0x54 && b[-2] == 0x24) {  // CALL [esp+disp8]
        add(r - 4);
    } else if (b[-7] == 0xFF && b[-6] == 0x94 && b[-5] == 0x24) {  // CALL [esp+disp32]
        add(r - 7);
    } else if (b[-6] == 0xFF && b[-5] == 0x15) {  // CALL [absolute]
        if (Readable(U32At(r - 4), 4)) add(r - 6);
    }
    return frames;
}

}  // namespace faultra
