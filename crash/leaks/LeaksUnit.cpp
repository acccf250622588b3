/*
 * Defines the leak tracker unit. Its initialization reads this module's leak flags and installs
 * the tracking allocator when detection is on outside the development environment. Its
 * finalization runs the leak report unless tracking is off, the report was forgone, or an
 * exception is current. A fault in either step is shown in a message box and not passed on.
 */
#include "crash/leaks/LeaksUnit.h"

#include <windows.h>

#include <exception>

#include "base/ModuleAddress.h"
#include "crash/config/DevelopmentEnvironment.h"
#include "crash/leaks/LeakExceptions.h"
#include "crash/leaks/LeakReport.h"
#include "crash/leaks/LeakSettings.h"
#include "crash/leaks/TrackingAllocator.h"

namespace faultra {

RTL_DEFINE_CLASS_INFO(EMemoryLeak, rtl::Exception);
RTL_DEFINE_CLASS_INFO(EMemoryOverrun, rtl::Exception);
RTL_DEFINE_CLASS_INFO(EMultiFree, rtl::Exception);

namespace {

bool catching = false;
bool forgone = false;

// The module holding this code, found from the address of one of its own functions.
HMODULE ThisModule() { return base::ModuleContaining(reinterpret_cast<const void*>(&ThisModule)); }

void ShowError(const char* text) { MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONERROR); }

void InitializeLeaks() {
    try {
        const uint8_t flags = ModuleLeakFlags(ThisModule());
        // If reading the flags throws, this assignment is skipped, catching stays false and
        // finalization does nothing.
        catching = !InsideDevelopmentEnvironment() && (flags & kLeakDetectionOn);
        if (catching) InstallTrackingAllocator(flags);
    } catch (...) {
        ShowError("Error in QLeaks Initialization.");
    }
}

// A program that an exception ends reports no leaks: what the exception
// holds is still in use, and the end was no orderly one.
void FinalizeLeaks() {
    if (!catching || forgone || std::current_exception()) return;
    try {
        ReportLeaks(ThisModule());
    } catch (...) {
        ShowError("Error in QLeaks Finalization.");
    }
}

}  // namespace

const rtl::Unit kLeaksUnit = {"QLeaks", InitializeLeaks, FinalizeLeaks};

bool LeakCatching() { return catching; }

void ForgoLeakReport() { forgone = true; }

}  // namespace faultra
