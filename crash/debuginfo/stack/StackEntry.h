#pragma once
#include <cstdint>

#include "crash/debuginfo/stack/ShortText.h"

namespace faultra {

struct TFaultraModuleInfo;

// How much is known about a frame; option bits select kinds by these numbers.
enum StackEntryKind : uint8_t {
    kKindUnknown = 0,  // no module, or hidden by the clean-up of a walk
    kKindModule = 1,   // module known, no symbol
    kKindRoutine = 2,  // routine name only, from the export table
    kKindUnit = 3,     // unit and routine, no line
    kKindLine = 4,     // unit, routine and line
};

#pragma pack(push, 1)
// One frame of a call stack, laid out as the runtimes of other modules and
// the program's event handlers read it. Zero-filled when made; owned by the
// list that holds it.
struct TFaultraStackEntry {
    uint8_t Kind;
    TFaultraModuleInfo* Module;  // null when no module holds CodeAddress
    uint32_t ThreadId;           // 0 for frames of the internal error log
    uint8_t LiveStack;           // 0: found on the copy of the creating thread's stack
    uint8_t IsFirstAddress;      // the address the walk started with (the raise address)
    uint8_t IsLeak;
    ShortText<64> LeakTypeName;
    int32_t LeakTotalSize;
    int32_t LeakCount;
    uint32_t CodeAddress;  // the CALL instruction's first byte, or the first address
    ShortText<255> UnitFile;
    ShortText<255> OwnerClass;
    ShortText<255> Routine;  // a leading "@" is stored as "_"
    int32_t SourceLine;
    int32_t LinesIntoRoutine;
    ShortText<255> Note;  // never filled by the runtime; reports show it when set
};
#pragma pack(pop)
static_assert(sizeof(TFaultraStackEntry) == 1121, "stack entries have a fixed layout");

}  // namespace faultra
