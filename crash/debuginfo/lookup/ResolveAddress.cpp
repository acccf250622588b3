/*
 * Turns a code address into a stack entry. It first finds the module whose memory holds the
 * address, then tries three sources in turn: the module's own line table, a foreign debug source,
 * and the export table. The first source that reports success fills the entry. The export table
 * always leaves at least a module-only entry. The line-table index is built on the module record
 * at the first look-up and kept there for later ones. The display variant can open a foreign debug
 * source and resolve the address a second time.
 */
#include "crash/debuginfo/lookup/ResolveAddress.h"

#include <cstring>

#include "base/AsciiCase.h"
#include "base/MemoryAccess.h"
#include "base/PathPieces.h"
#include "crash/config/HiddenUnits.h"
#include "crash/config/LineTable.h"
#include "crash/config/ProtectedSection.h"
#include "crash/debuginfo/lookup/ExportName.h"
#include "crash/debuginfo/modules/ModulesList.h"

namespace faultra {
namespace {

// Line-table offsets count from the first code section, which starts this many bytes past the
// module's instance.
constexpr uint32_t kFirstCodeSection = 4096;

// Example: instance 0x400000 and address 0x401234 give offset 0x234.
uint32_t CodeOffsetIn(const TFaultraModuleInfo& module, uint32_t address) {
    return address - module.Instance - kFirstCodeSection;
}

// Returns false when the module has no line table, the table cannot be read, or nothing matches,
// so the caller moves on to the foreign source.
bool FromOwnLineTable(TFaultraModuleInfo& module, uint32_t address, TFaultraStackEntry& entry) {
    if (!module.LineTable) return false;
    const LineTableKeys keys = module.lineTableKeys();
    // Lets the look-up read the loaded module's code at offsets from the first code section. An
    // unreadable range returns false instead of being copied.
    const CodeBytesReader readCode = [&module](uint32_t offset, uint8_t* bytes, size_t count) {
        const auto* code = reinterpret_cast<const uint8_t*>(uintptr_t{module.Instance + kFirstCodeSection + offset});
        if (!base::IsReadable(code, count)) return false;
        std::memcpy(bytes, code, count);
        return true;
    };
    std::optional<LineTableHit> hit;
    try {
        // The index is built once per record and kept in it. If building throws, the field stays
        // null and the next look-up tries again.
        if (!module.lineTableIndex) module.lineTableIndex = std::make_unique<LineTableIndex>(*module.LineTable, keys);
        hit = LookupLineTable(*module.LineTable, *module.lineTableIndex, CodeOffsetIn(module, address), keys, readCode);
    } catch (const EReadError&) {
        return false;
    }
    if (!hit) return false;
    entry.CodeAddress = address;
    // A hit in a hidden unit still returns true, so no later source names the frame, but the frame
    // shows only its module. While an internal error is in progress it is shown in full.
    if (IsHiddenUnit(hit->UnitFile) && !InternalErrorInProgress()) {
        entry.Kind = kKindModule;
        return true;
    }
    entry.Kind = kKindLine;
    entry.UnitFile.assign(hit->UnitFile);
    entry.OwnerClass.assign(hit->OwnerClass);
    AssignRoutine(entry, hit->Routine);
    entry.SourceLine = static_cast<int32_t>(hit->SourceLine);
    entry.LinesIntoRoutine = static_cast<int32_t>(hit->LinesIntoRoutine);
    return true;
}

// "Unit.Class.Routine", "Class.Routine" or "Routine" as a foreign source names it.
void SplitForeignRoutine(const std::string& routine, TFaultraStackEntry& entry) {
    // Example: "Unit.Class.Routine" gives first 4 and second 10, so the class is "Class" and the
    // routine is "Routine". With "A.B.C.D" the class is "B" and the routine is "C.D".
    const size_t first = routine.find('.');
    // The second dot is searched only after a first one is found.
    const size_t second = first == std::string::npos ? first : routine.find('.', first + 1);
    if (second != std::string::npos) {
        entry.OwnerClass.assign(routine.substr(first + 1, second - first - 1));
        AssignRoutine(entry, routine.substr(second + 1));
    } else if (first != std::string::npos) {
        const std::string owner = routine.substr(0, first);
        // A two-part owner is kept as a class only when it differs, ignoring case, from the base
        // name of the unit file.
        if (!base::SameTextIgnoringCase(owner, base::BaseNameOf(entry.UnitFile.str()))) entry.OwnerClass.assign(owner);
        AssignRoutine(entry, routine.substr(first + 1));
    } else {
        AssignRoutine(entry, routine);
    }
}

// Returns false when the module has no foreign source, the source cannot place the address, or the
// place found has no routine name.
bool FromForeignSource(const TFaultraModuleInfo& module, uint32_t address, TFaultraStackEntry& entry) {
    TQXLocationInfo location;
    if (!module.ForeignDebug || !module.ForeignDebug->Locate(address, location) || location.Routine.empty())
        return false;
    entry.CodeAddress = location.CodeAddress;
    // The source file is preferred over the unit text, and only its file name is kept.
    entry.UnitFile.assign(base::FileNameOf(location.SourceFile.empty() ? location.UnitText : location.SourceFile));
    SplitForeignRoutine(location.Routine, entry);
    entry.SourceLine = location.SourceLine;
    entry.LinesIntoRoutine = location.LinesIntoRoutine;
    entry.Kind = entry.SourceLine != 0     ? kKindLine
                 : !entry.UnitFile.empty() ? kKindUnit
                 : !entry.Routine.empty()  ? kKindRoutine
                                           : kKindModule;
    return true;
}

// The last resort: the entry is always module-kind, and it gets an export name only when the
// address lies inside an export's measured bytes.
void FromExportTable(TFaultraModuleInfo& module, uint32_t address, TFaultraStackEntry& entry) {
    entry.Kind = kKindModule;
    if (const TFaultraFunctionInfo* function = module.Exports.find(address)) ApplyExportName(function->ExportName, entry);
}

}  // namespace

// The fields are set before any look-up. An address that lies in no module still yields an entry,
// with a null module and the given thread and flags.
std::unique_ptr<TFaultraStackEntry> ResolveAddress(TFaultraModulesList& modules, uint32_t address, uint32_t threadId,
                                                   bool isFirstAddress, bool liveStack) {
    auto entry = std::make_unique<TFaultraStackEntry>();
    TFaultraModuleInfo* module = modules.moduleOf(address);
    entry->Module = module;
    entry->ThreadId = threadId;
    entry->IsFirstAddress = isFirstAddress;
    entry->LiveStack = liveStack;
    entry->CodeAddress = address;
    if (!module) return entry;
    // Short-circuit order: the foreign source is asked only when the line table gives nothing.
    if (FromOwnLineTable(*module, address, *entry) || FromForeignSource(*module, address, *entry)) return entry;
    FromExportTable(*module, address, *entry);
    return entry;
}

std::unique_ptr<TFaultraStackEntry> ResolveAddress(uint32_t address, uint32_t threadId, bool isFirstAddress,
                                                   bool liveStack) {
    // Resolves against the process-wide module list.
    return ResolveAddress(ProcessModules(), address, threadId, isFirstAddress, liveStack);
}

std::unique_ptr<TFaultraStackEntry> ResolveAddressForDisplay(uint32_t address) {
    auto entry = ResolveAddress(address, 0, false, true);
    // The address is resolved again only when the first pass gave no more than the module, that
    // module had no foreign source yet, and one could be opened. The line table is still tried
    // first on the second pass.
    if (entry->Kind <= kKindModule && entry->Module && !entry->Module->ForeignDebug &&
        OpenForeignDebug(*entry->Module))
        entry = ResolveAddress(address, 0, false, true);
    return entry;
}

}  // namespace faultra
