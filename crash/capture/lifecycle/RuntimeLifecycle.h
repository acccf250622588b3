#pragma once
#include "rtl/UnitTable.h"

namespace faultra {

// The development-environment test ("QCore.Init"/"QCore.Done").
extern const rtl::Unit kCoreUnit;
// The runtime's start-up and shut-down ("ExceptionLog.Init"/"ExceptionLog.Done"),
// with the out-of-memory reserve taken after one and released after the other.
extern const rtl::Unit kRuntimeUnit;

// Names each step of start-up and shut-down as it runs (for tests).
void SetLifecycleTrace(void (*trace)(const char* step));

}  // namespace faultra
