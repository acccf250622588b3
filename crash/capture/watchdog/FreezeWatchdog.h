#pragma once
#include "rtl/Exceptions.h"

namespace faultra {

// What the runtime reports when the main thread stops answering messages.
RTL_EXCEPTION_CLASS(EFrozenApplication, rtl::Exception);

// The watchdog that reports a frozen main thread: started when handling and
// freeze detection of the running module's options are both on, stopped
// when either goes off. At most one per process.
void StartFreezeWatchdog();
void StopFreezeWatchdog();
// Starts (true) or stops (false) it: what the options' setters call.
void SwitchFreezeWatchdog(bool run);

}  // namespace faultra
