#pragma once
#include <string_view>

#include "crash/config/ModuleOptions.h"

namespace faultra {

class TLogFile;

// True when the log holds a report of the same error (item "2.7", the
// error's identifier) and `options` skip duplicates. With `countIt`, that
// report's "2.8" count goes up by one and the log is flushed.
bool IsDuplicateError(TLogFile& log, std::string_view exceptionId, bool countIt, const TFaultraModuleOptions& options);

}  // namespace faultra
