/*
 * Rewrites one walk's entries in place, from firstIndex to the end, in up to three passes. Inside
 * the development environment, unnamed and exception-handler entries are deleted. A call site
 * repeated shortly after in its module is hidden at its more recent place. Frames between a
 * routine's entry frame and the nearest frame inside it are hidden. The repeat pass runs first, so
 * the entries it hides start no stale-frame search.
 */
#include "crash/debuginfo/stack/CleanStackList.h"

#include "base/AsciiCase.h"
#include "crash/config/DevelopmentEnvironment.h"
#include "crash/debuginfo/modules/ModuleInfo.h"

namespace faultra {
namespace {

bool Named(const TFaultraStackEntry& entry) { return entry.Kind >= kKindRoutine && entry.Kind <= kKindLine; }

bool SameModule(const TFaultraStackEntry& a, const TFaultraStackEntry& b) {
    return a.Module && b.Module && a.Module->Instance == b.Module->Instance;
}

// Inside the development environment only its own routines are of interest.
void KeepDevelopmentRoutines(TFaultraStackList& list, size_t firstIndex) {
    // Runs from the end so that deleting entry i shifts only entries already visited.
    for (size_t i = list.count(); i-- > firstIndex;) {
        const TFaultraStackEntry& entry = list[i];
        if (!Named(entry) || base::UpperAscii(entry.Routine.str()).find("HANDLEEXCEPTION") != std::string::npos) list.deleteAt(i);
    }
}

void HideRepeatedCallSites(TFaultraStackList& list, size_t firstIndex) {
    // Keeps count() - 1 from wrapping on an empty list.
    if (list.count() < 2) return;
    for (size_t j = list.count() - 1; j-- > firstIndex;) {
        TFaultraStackEntry& entry = list[j];
        if (!Named(entry)) continue;
        int compared = 0;
        // Only the next two named frames of the same module are compared; a match hides the
        // earlier, more recent entry.
        for (size_t k = j + 1; k < list.count() && compared < 2; ++k) {
            const TFaultraStackEntry& later = list[k];
            if (!Named(later) || !SameModule(entry, later)) continue;
            ++compared;
            if (later.CodeAddress == entry.CodeAddress) {
                entry.Kind = kKindUnknown;
                break;
            }
        }
    }
}

bool Separate(const TFaultraStackEntry& routineEntry, const TFaultraStackEntry& m) {
    // Returns false at a thread group boundary, and for a frame of the same routine past its
    // entry; either ends the search.
    if (routineEntry.ThreadId != m.ThreadId || routineEntry.LiveStack != m.LiveStack) return false;
    const bool sameRoutine = routineEntry.UnitFile.view() == m.UnitFile.view() &&
                             routineEntry.OwnerClass.view() == m.OwnerClass.view() &&
                             routineEntry.Routine.view() == m.Routine.view();
    return !sameRoutine || m.LinesIntoRoutine == 0;
}

// Between a called routine's entry frame and the nearest more recent frame
// inside that routine, the stack holds only what earlier calls left behind.
void HideStaleFrames(TFaultraStackList& list, size_t firstIndex) {
    for (size_t n = list.count(); n-- > firstIndex + 1;) {
        const TFaultraStackEntry& routineEntry = list[n];
        // Only an entry of a routine at its first line starts a search; entries already hidden
        // have kind 0 and do not.
        if (routineEntry.Kind != kKindLine || routineEntry.LinesIntoRoutine != 0) continue;
        size_t m = n - 1;
        while (m > firstIndex && Separate(routineEntry, list[m])) --m;
        // Example: n = 5 is routine R at offset 0, list[2] is R at offset 3, and list[3] and
        // list[4] are other routines: m stops at 2, and entries 3 and 4 are hidden.
        if (Separate(routineEntry, list[m])) continue;
        for (size_t i = m + 1; i < n; ++i) list[i].Kind = kKindUnknown;
    }
}

}  // namespace

void CleanStackList(TFaultraStackList& list, size_t firstIndex) {
    if (InsideDevelopmentEnvironment()) KeepDevelopmentRoutines(list, firstIndex);
    HideRepeatedCallSites(list, firstIndex);
    HideStaleFrames(list, firstIndex);
}

}  // namespace faultra
