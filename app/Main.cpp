#include <windows.h>

#include "app/DataModule1.h"
#include "app/MainForm.h"
#include "app/UnattendedRun.h"
#include "crash/capture/hook/HookingLayer.h"
#include "crash/capture/lifecycle/RuntimeLifecycle.h"
#include "rtl/Application.h"
#include "rtl/forms/GraphicsUnit.h"
#include "rtl/UnitTable.h"

namespace {

// The hooking layer comes up before the runtime that installs its thread
// wrappers through it, and goes down after the runtime has let go of them.
const rtl::Unit kProgramUnits[] = {
    rtl::kGraphicsUnit,
    faultra::kHookUnit,
    faultra::kCoreUnit,
    faultra::kRuntimeUnit,
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const bool unattended = app::UnattendedSwitchGiven(std::vector<std::string>(__argv + 1, __argv + __argc));
    if (unattended) app::SendBoxesToStandardError();
    int status = 0;
    try {
        rtl::RunWithUnits(kProgramUnits, [&] {
            rtl::App().initialize();
            rtl::App().createForm(app::MainForm);
            rtl::App().createForm(app::DM1);
            if (unattended) status = app::RunUnattended();
            rtl::App().run();
        });
    } catch (...) {
        rtl::App().ShowException(std::current_exception());
        return unattended ? 2 : 1;
    }
    return status;
}
