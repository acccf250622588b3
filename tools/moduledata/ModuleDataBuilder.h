#pragma once
#include <array>
#include <cstddef>
#include <string>

#include "crash/config/WellKnownRoutines.h"
#include "tools/moduledata/ImageDebugInfo.h"

namespace moduledata {

// The routines the runtime hooks, by identifier, as this rtl names them.
struct WellKnownRoutine {
    uint8_t id;
    const char* qualifiedName;
};
constexpr size_t kWellKnownRoutineCount = 4;
extern const WellKnownRoutine WellKnownRoutines[kWellKnownRoutineCount];

// The whole "QXDATA" block for an image: its options, routine table, password
// check and line table (names enciphered with `password`). A library built
// with `leaksOfMainProgram` takes its leak settings from the main program's
// module data.
std::string BuildModuleData(const ImageDebugInfo& image, const std::string& optionsSource, const std::string& password,
                            const std::array<uint8_t, 8>& buildStamp, bool leaksOfMainProgram = false);

// A build time as the date-time value the runtime shows: days since
// 1899-12-30 as a little-endian double.
std::array<uint8_t, 8> BuildStampOf(int64_t unixSeconds);

}  // namespace moduledata
