/*
 * Assembles an image's module data. The options source is parsed and its values and filters
 * written to a stream, the well-known routines are looked up in the debug info, and the line table
 * is built and enciphered with the password. `WriteResourceBlock` then packs all of these together
 * with the build stamp and leak flags. `BuildStampOf` turns Unix seconds into the stamp.
 */
#include "tools/moduledata/ModuleDataBuilder.h"

#include <cstring>
#include <stdexcept>

#include "crash/config/ModuleDataFormat.h"
#include "crash/config/NameCipher.h"
#include "crash/config/OptionsSource.h"
#include "crash/config/OptionsStream.h"
#include "tools/moduledata/LineTableBuilder.h"

namespace moduledata {

// The order here is the order of the routine table's entries.
const WellKnownRoutine WellKnownRoutines[kWellKnownRoutineCount] = {
    {faultra::kHandleExceptionRoutine, "rtl::Application::HandleException"},
    {faultra::kShowExceptionRoutine, "rtl::Application::ShowException"},
    {faultra::kMapProcessorFaultsRoutine, "rtl::InstallProcessorExceptionMapping"},
    {faultra::kUnmapProcessorFaultsRoutine, "rtl::RemoveProcessorExceptionMapping"},
};

namespace {

// Only the first routine with each qualified name is used, and a name that is not found adds no
// entry. The entry point is stored relative to the image base, and the size is the length of the
// routine's first range only.
std::vector<faultra::RoutineEntry> RoutineTable(const ImageDebugInfo& image) {
    std::vector<faultra::RoutineEntry> table;
    for (const WellKnownRoutine& known : WellKnownRoutines) {
        for (const Routine& routine : image.routines) {
            if (routine.qualifiedName != known.qualifiedName) continue;
            const auto& [begin, end] = routine.ranges.front();
            table.push_back({known.id, routine.entry - image.imageBase, end - begin});
            break;
        }
    }
    return table;
}

}  // namespace

std::string BuildModuleData(const ImageDebugInfo& image, const std::string& optionsSource, const std::string& password,
                            const std::array<uint8_t, 8>& buildStamp, bool leaksOfMainProgram) {
    const faultra::OptionsSource options = faultra::ParseOptionsSource(optionsSource);
    faultra::ByteWriter optionsStream;
    faultra::WriteOptionValues(optionsStream, options.values, options.filters);

    faultra::ModuleDataContents contents;
    contents.BuildStamp = buildStamp;
    contents.LeakFlags = options.values.LeakFlags;
    contents.EarlyLeakByte = leaksOfMainProgram ? 1 : 0;
    contents.Routines = RoutineTable(image);
    contents.OptionsStream = optionsStream.Data();
    contents.PasswordCheck = faultra::PasswordCheck(password);
    contents.DebugData = faultra::WriteLineTable(BuildLineUnits(image), password);
    return faultra::WriteResourceBlock(contents);
}

// 25569 is the day count from 1899-12-30 to 1970-01-01. For example, 0 seconds gives 25569.0, and
// 129600 seconds gives 25570.5. The double's bytes are copied in the host's byte order.
std::array<uint8_t, 8> BuildStampOf(int64_t unixSeconds) {
    constexpr double DaysFrom1899To1970 = 25569.0;
    const double days = DaysFrom1899To1970 + static_cast<double>(unixSeconds) / 86400.0;
    std::array<uint8_t, 8> stamp;
    static_assert(sizeof(double) == 8);
    std::memcpy(stamp.data(), &days, 8);
    return stamp;
}

}  // namespace moduledata
