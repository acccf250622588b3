#include <windows.h>

#include "app/DataModule1.h"
#include "app/MainForm.h"
#include "rtl/Application.h"
#include "rtl/forms/GraphicsUnit.h"
#include "rtl/UnitTable.h"

namespace {

const rtl::Unit kProgramUnits[] = {
    rtl::kGraphicsUnit,
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    try {
        rtl::RunWithUnits(kProgramUnits, [] {
            rtl::App().initialize();
            rtl::App().createForm(app::MainForm);
            rtl::App().createForm(app::DM1);
            rtl::App().run();
        });
    } catch (...) {
        rtl::App().showException(std::current_exception());
        return 1;
    }
    return 0;
}
