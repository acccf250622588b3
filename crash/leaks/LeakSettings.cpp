/*
 * Reads a module's leak flags from its data resource, in a fixed order: the magic, a normalized
 * version, an 8-byte stamp, the flags byte, then a byte saying whether the main program's flags
 * apply instead.
 */
#include "crash/leaks/LeakSettings.h"

#include "crash/config/ModuleData.h"
#include "crash/config/ModuleDataFormat.h"

namespace faultra {
namespace {

constexpr int kFirstVersionWithLeakBytes = 6000;

struct EarlyBytes {
    uint8_t leakFlags = 0;
    bool useMainProgram = false;
};

EarlyBytes ReadEarlyBytes(HMODULE module) {
    EarlyBytes early;
    // A read error keeps what was read before it: a flags byte read before a failing second byte
    // stays set.
    try {
        auto bytes = DataResourceBytes(module);
        if (!bytes || !IsDataMagic(bytes->U32())) return early;
        if (NormalizedDataVersion(bytes->U16()) < kFirstVersionWithLeakBytes) return early;
        bytes->Skip(8);  // the build stamp
        early.leakFlags = bytes->U8();
        early.useMainProgram = bytes->U8() != 0;
    } catch (const EReadError&) {
    }
    return early;
}

}  // namespace

uint8_t ModuleLeakFlags(HMODULE module) {
    const EarlyBytes own = ReadEarlyBytes(module);
    const HMODULE mainProgram = GetModuleHandleA(nullptr);
    // Only one step is followed: the main program's own useMainProgram byte is not looked at.
    if (own.useMainProgram && module != mainProgram) return ReadEarlyBytes(mainProgram).leakFlags;
    return own.leakFlags;
}

}  // namespace faultra
