#include <gtest/gtest.h>

#include <windows.h>

#include "crash/capture/RuntimeState.h"
#include "crash/capture/StartUpFacts.h"
#include "crash/config/ModuleOptionsEx.h"

namespace {

// The watchdog thread that runs now, or null.
HANDLE OpenWatchdog() {
    const DWORD id = faultra::Runtime().watchdogThreadId;
    return id ? OpenThread(SYNCHRONIZE, FALSE, id) : nullptr;
}

bool Ended(HANDLE thread) {
    const bool ended = WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return ended;
}

// Other modules switch the watchdog through the options' first two virtual
// slots; the options' own class runs it while both switches are on.
TEST(FreezeWatchdog, RunsWhileHandlingAndFreezeDetectionAreBothOn) {
    ASSERT_TRUE(faultra::RuntimeActive());
    faultra::TFaultraModuleOptions& options = *faultra::RuntimeOptions();
    ASSERT_FALSE(options.FreezeDetection());
    EXPECT_EQ(OpenWatchdog(), nullptr);

    options.SetFreezeDetection(true);
    HANDLE first = OpenWatchdog();
    ASSERT_NE(first, nullptr);
    options.SetHandlingEnabled(false);
    EXPECT_TRUE(Ended(first));
    EXPECT_EQ(OpenWatchdog(), nullptr);

    options.SetHandlingEnabled(true);
    HANDLE second = OpenWatchdog();
    ASSERT_NE(second, nullptr);
    options.SetFreezeDetection(false);
    EXPECT_TRUE(Ended(second));
    EXPECT_EQ(OpenWatchdog(), nullptr);
}

}  // namespace
