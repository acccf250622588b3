#pragma once
#include <string>

#include "crash/debuginfo/stack/StackEntry.h"

namespace faultra {

// Fills unit, class, routine and kind of `entry` from the name of the export
// that holds its address. Library names "@Unit@Class@Routine$args" and
// "Unit.Class.Routine" give kind 3 (the unit with ".pas"), a plain name kind 2,
// anything else leaves the entry as it is.
void ApplyExportName(const std::string& exportName, TFaultraStackEntry& entry);

// How every look-up stores a routine name: a leading "@" becomes "_".
void AssignRoutine(TFaultraStackEntry& entry, std::string routine);

}  // namespace faultra
