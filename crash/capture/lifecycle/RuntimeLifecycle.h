#pragma once
#include <windows.h>

#include <string>

#include "rtl/UnitTable.h"

namespace faultra {

class TFaultraModuleOptionsEx;

// The development-environment test ("QCore.Init"/"QCore.Done").
extern const rtl::Unit kCoreUnit;
// The runtime's start-up and shut-down ("ExceptionLog.Init"/"ExceptionLog.Done"),
// with the out-of-memory reserve taken after one and released after the other.
extern const rtl::Unit kRuntimeUnit;

// What start-up recorded for the later parts of the runtime.
struct RuntimeFacts {
    LPCSTR linkCursor;  // hand, or the arrow on Windows 95 and NT 4
    std::string startDirectory;  // where a restart starts again
    SYSTEMTIME startTime;
    void* mainStackBase;
};
const RuntimeFacts& StartUpFacts();

// True when start-up found this module's runtime data and installed itself.
bool RuntimeActive();
// The options read from the module data; null while the runtime is inactive.
TFaultraModuleOptionsEx* RuntimeOptions();

// Names each step of start-up and shut-down as it runs (for tests).
void SetLifecycleTrace(void (*trace)(const char* step));

}  // namespace faultra
