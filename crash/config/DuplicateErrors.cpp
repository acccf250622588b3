#include "crash/config/DuplicateErrors.h"

#include <cstdlib>
#include <string>

#include "crash/config/LogFile.h"

namespace faultra {
namespace {

// A count the user may have edited: 1 unless it reads as a whole number.
long CountOf(const std::string& text) {
    char* end = nullptr;
    const long count = std::strtol(text.c_str(), &end, 10);
    return text.empty() || *end != '\0' ? 1 : count;
}

}  // namespace

bool IsDuplicateError(TLogFile& log, std::string_view exceptionId, bool countIt, const TFaultraModuleOptions& options) {
    if (!HasBit(options.LogFlags(), SkipDuplicates)) return false;
    const int index = log.FindReport({{"2.7", std::string(exceptionId)}});
    if (index < 0) return false;
    if (countIt) {
        log.SetValue("2.8", std::to_string(CountOf(log.GetValue("2.8", index)) + 1), index, "Count");
        log.Flush();
    }
    return true;
}

}  // namespace faultra
