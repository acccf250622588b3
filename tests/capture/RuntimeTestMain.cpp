// The tests run inside the program's units, as a program's code does: the
// processor fault mapping, the hooking layer, the runtime.
#include <gtest/gtest.h>

#include "crash/capture/lifecycle/RuntimeLifecycle.h"
#include "crash/hook/HookingLayer.h"
#include "rtl/ProcessorExceptions.h"
#include "rtl/UnitTable.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const rtl::Unit units[] = {rtl::kProcessorExceptionsUnit, faultra::kHookUnit, faultra::kCoreUnit,
                               faultra::kRuntimeUnit};
    int result = 1;
    rtl::RunWithUnits(units, [&] { result = RUN_ALL_TESTS(); });
    return result;
}
