/*
 * Lists the units every lab build starts, in order: processor exceptions and graphics first, then
 * the crash runtime's hook, core and runtime units, the runtime last.
 */
#include "tools/crashlab/LabUnits.h"

#include "crash/capture/lifecycle/RuntimeLifecycle.h"
#include "crash/hook/HookingLayer.h"
#include "rtl/ProcessorExceptions.h"
#include "rtl/forms/GraphicsUnit.h"

namespace crashlab {

const rtl::Unit kLabUnits[] = {
    rtl::kProcessorExceptionsUnit, rtl::kGraphicsUnit, faultra::kHookUnit, faultra::kCoreUnit, faultra::kRuntimeUnit,
};
const size_t kLabUnitCount = sizeof kLabUnits / sizeof kLabUnits[0];

}  // namespace crashlab
