/*
 * Holds what start-up records in one function-local static: the facts, plus a pointer to this
 * module's entry in the module list. RuntimeOptions hands out that entry's settings only while the
 * runtime is active and the pointer is set; otherwise it returns null.
 */
#include "crash/capture/StartUpFacts.h"

#include "crash/capture/RuntimeState.h"
#include "crash/debuginfo/modules/ModuleInfo.h"

namespace faultra {
namespace {

struct Recorded {
    RuntimeFacts facts{nullptr, {}, {}, nullptr};
    TFaultraModuleInfo* ownModule = nullptr;  // a record of the process's module list
};

Recorded& TheRecorded() {
    static Recorded recorded;
    return recorded;
}

}  // namespace

const RuntimeFacts& StartUpFacts() { return TheRecorded().facts; }

bool RuntimeActive() { return Runtime().active; }

TFaultraModuleOptionsEx* RuntimeOptions() {
    const Recorded& recorded = TheRecorded();
    return Runtime().active && recorded.ownModule ? recorded.ownModule->Settings.get() : nullptr;
}

RuntimeFacts& StartUpFactsToRecord() { return TheRecorded().facts; }

void SetRuntimeModule(TFaultraModuleInfo* ownModule) { TheRecorded().ownModule = ownModule; }

}  // namespace faultra
