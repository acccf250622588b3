#include <windows.h>

#include "app/DataModule1.h"
#include "app/DeliverySettings.h"
#include "app/MainForm.h"
#include "app/UnattendedRun.h"
#include "crash/capture/StartUpFacts.h"
#include "crash/capture/delivery/OutboxSending.h"
#include "crash/capture/lifecycle/RuntimeLifecycle.h"
#include "crash/hook/HookingLayer.h"
#include "crash/leaks/LeaksUnit.h"
#include "rtl/Application.h"
#include "rtl/ProcessorExceptions.h"
#include "rtl/UnitTable.h"
#include "rtl/forms/GraphicsUnit.h"

namespace {

// The leak tracker comes first and goes last (it is off in Mendora's module
// data). Processor faults become exceptions from the next unit on. The hooking
// layer comes up before the runtime that installs its capture points through
// it, and goes down after the runtime has let go of them.
const rtl::Unit kProgramUnits[] = {
    faultra::kLeaksUnit, rtl::kProcessorExceptionsUnit, rtl::kGraphicsUnit, faultra::kHookUnit,
    faultra::kCoreUnit,  faultra::kRuntimeUnit,
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const bool unattended = app::UnattendedSwitchGiven(std::vector<std::string>(__argv + 1, __argv + __argc));
    if (unattended) app::SendBoxesToStandardError();
    const int failed = unattended ? 2 : 1;
    int status = 0;
    try {
        rtl::RunWithUnits(kProgramUnits, [&] {
            app::ApplyDeliverySettings();
            if (unattended) app::PrepareUnattendedErrorHandling();
            // Reports earlier runs could not send go now, on a thread of their
            // own; the runtime's shut-down waits for it at most the budget.
            if (faultra::TFaultraModuleOptionsEx* options = faultra::RuntimeOptions())
                faultra::StartSendingOutbox(*options);
            try {
                rtl::App().initialize();
                rtl::App().createForm(app::MainForm);
                rtl::App().createForm(app::DM1);
                if (unattended) status = app::RunUnattended();
                rtl::App().run();
            } catch (...) {
                // Shown while the crash reporter still runs, so that it sees it.
                rtl::App().ShowException(std::current_exception());
                status = failed;
            }
        });
    } catch (...) {
        // A unit that could not start.
        rtl::App().ShowException(std::current_exception());
        return failed;
    }
    return status;
}
