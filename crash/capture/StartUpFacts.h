#pragma once
#include <windows.h>

#include <string>

namespace faultra {

class TFaultraModuleOptionsEx;
struct TFaultraModuleInfo;

// What start-up recorded for the later parts of the runtime.
struct RuntimeFacts {
    LPCSTR linkCursor;           // hand, or the arrow on Windows 95 and NT 4
    std::string startDirectory;  // where a restart starts again
    SYSTEMTIME startTime;
    void* mainStackBase;
};
const RuntimeFacts& StartUpFacts();

// True when start-up found this module's runtime data and installed itself.
bool RuntimeActive();
// The options read from the module data; null while the runtime is inactive.
TFaultraModuleOptionsEx* RuntimeOptions();

// Written by start-up and shut-down only.
RuntimeFacts& StartUpFactsToRecord();
void SetRuntimeModule(TFaultraModuleInfo* ownModule);

}  // namespace faultra
