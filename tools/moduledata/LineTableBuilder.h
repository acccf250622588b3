#pragma once
#include <vector>

#include "crash/config/LineTableWriter.h"
#include "tools/moduledata/ImageDebugInfo.h"

namespace moduledata {

// The image's rows as line-table units: each unit is a run of code from one
// source file; every routine start (and every unit that begins inside a
// routine) names the routine and its first line, so that lines into the
// routine come out right whatever the routine's first code bytes are.
std::vector<faultra::LineUnit> BuildLineUnits(const ImageDebugInfo& image);

}  // namespace moduledata
