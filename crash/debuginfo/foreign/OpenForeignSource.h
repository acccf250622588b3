#pragma once
#include <memory>

#include "DebugInfoSource.h"

namespace faultra {

// The first foreign source with data for the module, tried in the order
// MAP file, TD32, binary format; null when none has any.
std::unique_ptr<TQXDebugInfoSource> OpenForeignSource(const ForeignModule& module);

}  // namespace faultra
