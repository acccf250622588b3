#pragma once
#include <windows.h>

#include <string>

#include "crash/config/ModuleOptions.h"

namespace faultra {

RTL_EXCEPTION_CLASS(EAssertionFailed, rtl::Exception);

// Starts (true) or stops (false) the freeze watchdog of the host module.
using FreezeWatchdogSwitch = void (*)(bool run);
void SetFreezeWatchdogSwitch(FreezeWatchdogSwitch watchdogSwitch);

// The options class the runtime creates for each module: the host module's
// options drive the freeze watchdog and are shared with the process's other
// modules through named shared memory.
class TFaultraModuleOptionsEx : public TFaultraModuleOptions {
public:
    explicit TFaultraModuleOptionsEx(std::string moduleFileName) : TFaultraModuleOptions(std::move(moduleFileName)) {}
    ~TFaultraModuleOptionsEx() override;

    void SetHandlingEnabled(bool value) override;
    void SetFreezeDetection(bool value) override;
    // Options read over these switch the watchdog as the setters do.
    void LoadFromStream(ByteReader& stream) override;
    void Publish() override;
    void Refresh() override;

    // Full path of the log file for `fileName` (this module's own name when
    // empty), its folder created; empty when no usable place exists.
    std::string LogFileName(const std::string& fileName) const;

private:
    bool OfHostModule() const { return ModuleInstance() == RuntimeHostModule(); }
    void SwitchWatchdog();

    HANDLE sharedCopy_ = nullptr;
};

// Name of the shared memory block through which the host module's options
// reach every module of the process.
std::string SharedOptionsName();

// The options of the calling module, which start-up registers.
void ActivateModuleOptions(TFaultraModuleOptionsEx* options);
TFaultraModuleOptionsEx& CurrentFaultraLogOptions();

}  // namespace faultra
