/*
 * Resolves the address of every direct call in the mapped program image, together with the call's
 * target, as a stack walk would. Line-kind results must come from units that are not hidden. Their
 * units and classes are gathered, and each entry is added to a LineEntryDump. Module-kind results
 * inside the program itself are resolved again with the internal-error flag set. If that now gives
 * a line, the unit must be hidden and is counted. The thresholds at the end require broad coverage
 * of both kinds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "crash/config/HiddenUnits.h"
#include "crash/config/ProtectedSection.h"
#include "crash/debuginfo/lookup/ResolveAddress.h"
#include "crash/debuginfo/modules/ModuleInfo.h"
#include "tests/debuginfo/stack/LineEntryDump.h"
#include "tools/codeimage/InstructionStarts.h"
#include "tools/codeimage/MappedImage.h"

namespace faultra {
namespace {

// Keeps the low 32 bits of the pointer as the address.
uint32_t AddressOf(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

// Every direct call of Mendora.exe and the routine it calls, as a walk
// would report them: the host side checks each against the image's DWARF.
// Frames of the runtime's own units are module-only, and nothing else is.
TEST(MendoraAddresses, CallSitesAndTheirRoutinesResolveToOurSources) {
    const codeimage::MappedImage mendora(MENDORA_EXE);
    testsupport::LineEntryDump dump;
    std::set<std::string> units, classes;
    size_t hidden = 0;
    for (const uint8_t* at : codeimage::InstructionStarts(mendora.code(), mendora.codeSize())) {
        // Only the 0xE8 call form is used. A call whose 4-byte displacement would run past the end
        // of the code is skipped.
        if (*at != 0xE8 || at + 5 > mendora.code() + mendora.codeSize()) continue;
        int32_t displacement;
        // memcpy reads the displacement even when it is not aligned.
        std::memcpy(&displacement, at + 1, 4);
        // The target is the address after the 5-byte instruction plus the signed displacement.
        // Unsigned wrap-around gives backward calls: with at+5 at 0x401005 and a displacement of
        // -5, the target is 0x401000.
        for (const uint32_t address : {AddressOf(at), AddressOf(at + 5) + static_cast<uint32_t>(displacement)}) {
            const auto entry = ResolveAddress(address, 0, false, true);
            if (entry->Kind == kKindLine) {
                EXPECT_FALSE(IsHiddenUnit(entry->UnitFile.str())) << entry->UnitFile.str();
                units.insert(entry->UnitFile.str());
                classes.insert(entry->OwnerClass.str());
                dump.add(*entry);
            } else if (entry->Kind == kKindModule && entry->Module && entry->Module->Instance == mendora.instance()) {
                // The flag is cleared right after the single look-up, so the outer loop's look-ups
                // stay in hiding mode.
                SetInternalErrorInProgress(true);
                const auto shown = ResolveAddress(address, 0, false, true);
                SetInternalErrorInProgress(false);
                if (shown->Kind == kKindLine) {
                    EXPECT_TRUE(IsHiddenUnit(shown->UnitFile.str())) << shown->UnitFile.str();
                    ++hidden;
                }
            }
        }
    }
    EXPECT_GT(dump.count(), 10000u);
    EXPECT_GT(hidden, 100u) << "the runtime's own calls";
    for (const char* unit : {"MainForm.cpp", "BatchCheck.cpp", "TableUtility.cpp", "Application.cpp"})
        EXPECT_TRUE(units.count(unit)) << unit;
    for (const char* ownerClass : {"TMainForm", "Application"}) EXPECT_TRUE(classes.count(ownerClass)) << ownerClass;
}

}  // namespace
}  // namespace faultra
