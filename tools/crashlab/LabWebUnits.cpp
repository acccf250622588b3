/*
 * Lists the units the web builds start, in the same order as the lab's own list: processor
 * exceptions and graphics first, then the crash runtime's hook, core and runtime units last.
 */
#include "tools/crashlab/LabWebUnits.h"

#include "crash/capture/lifecycle/RuntimeLifecycle.h"
#include "crash/hook/HookingLayer.h"
#include "rtl/ProcessorExceptions.h"
#include "rtl/forms/GraphicsUnit.h"

namespace crashlab {

const rtl::Unit kWebLabUnits[] = {
    rtl::kProcessorExceptionsUnit, rtl::kGraphicsUnit, faultra::kHookUnit, faultra::kCoreUnit, faultra::kRuntimeUnit,
};
const size_t kWebLabUnitCount = sizeof kWebLabUnits / sizeof kWebLabUnits[0];

}  // namespace crashlab
