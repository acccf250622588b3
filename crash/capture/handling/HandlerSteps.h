#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "crash/config/ExceptionRecord.h"

namespace faultra {

// The steps of the handling that belong to other parts of the runtime
// (dialogs, screenshot, delivery, web pages). Each part fills its steps in
// at its start-up; an empty step is left out of the handling, and nothing
// stands in for it.
struct HandlerSteps {
    // The screenshot: taken, stored as an attachment file, released, its
    // attachment file deleted.
    std::function<void()> captureScreen;
    std::function<void()> storeScreenshot;
    std::function<void()> releaseScreenshot;
    std::function<void()> deleteScreenshotFile;

    // The dialog of a kind (1 box, 2 compact, 3 detailed); answers the kind to
    // show next (0 when closed for good). `again` from the second showing on.
    std::function<uint8_t(uint8_t dialogKind, bool again)> showDialog;
    std::function<void()> askReproduceSteps;

    // Delivery of the report (true when sent).
    std::function<bool()> send;

    // The web error page with the message (web programs only).
    std::function<bool(const std::string& message)> writeWebPage;
};

HandlerSteps& Steps();

}  // namespace faultra
