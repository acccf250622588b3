#pragma once
#include <functional>

#include "crash/config/ExceptionBeingHandled.h"

namespace faultra {

// The bodies that other parts of the runtime (dialogs, screenshot, web
// pages) give the handling's steps; each is handed the exception being
// handled. A part fills its bodies in at its start-up; an empty one is left
// out of the handling, and nothing stands in for it.
struct HandlerSteps {
    using Body = std::function<void(ExceptionBeingHandled&)>;

    // The screenshot: taken, stored as an attachment file, released, its
    // attachment file deleted.
    Body captureScreen;
    Body storeScreenshot;
    Body releaseScreenshot;
    Body deleteScreenshotFile;

    // The dialog of the kind in `choices.dialog`; answers the kind to show
    // next (None when closed for good). `again` from the second showing on.
    std::function<DialogKind(ExceptionBeingHandled&, bool again)> showDialog;
    // Fills `choices.reproduceSteps`.
    Body askReproduceSteps;

    // The web error page with the message to show; false when it was not
    // sent.
    std::function<bool(ExceptionBeingHandled&, const std::string& message)> writeWebPage;
    // Fills `lastWebPage` with the last page a web program produced.
    Body loadLastWebPage;
};

HandlerSteps& Steps();

}  // namespace faultra
