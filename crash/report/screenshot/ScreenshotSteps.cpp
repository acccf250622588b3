/*
 * Connects the screenshot to the exception handling through four callbacks placed in the shared
 * HandlerSteps table. Capture builds a TScreenshot from the thread's cursor and focused window.
 * Store writes it as PNG at ScreenshotPath only when both the dialog choice and the
 * AttachScreenshot send flag allow it. Release drops it, and DeleteStoredFile removes the stored
 * file. All four share one static picture, so Store writes nothing unless Capture ran first and
 * Release has not yet run.
 */
#include "crash/report/screenshot/ScreenshotSteps.h"

#include <memory>

#include "crash/config/HandlerSteps.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/report/screenshot/AttachmentPaths.h"
#include "crash/report/screenshot/Screenshot.h"

namespace faultra {
namespace {

// One picture at a time: the handling takes one exception at a time.
std::unique_ptr<TScreenshot>& Picture() {
    static std::unique_ptr<TScreenshot> picture;
    return picture;
}

void Capture(ExceptionBeingHandled& exception) {
    TScreenshotMarks marks;
    marks.cursor = exception.thread.cursor;
    RECT focused;
    // When the focused window is gone or GetWindowRect fails, focusedWindow stays empty and no
    // focus rectangle is passed on.
    if (exception.thread.focusedWindow && GetWindowRect(exception.thread.focusedWindow, &focused))
        marks.focusedWindow = focused;
    // Assigning a new picture destroys any picture left from an earlier capture.
    Picture() = std::make_unique<TScreenshot>(HasBit(exception.options->SendFlags(), ScreenshotForegroundOnly), marks);
}

// The user may have unticked the screenshot in the dialog.
void Store(ExceptionBeingHandled& exception) {
    if (Picture() && exception.choices.attachScreenshot && HasBit(exception.options->SendFlags(), AttachScreenshot))
        Picture()->WritePng(ScreenshotPath());
}

void Release(ExceptionBeingHandled&) { Picture().reset(); }

void DeleteStoredFile(ExceptionBeingHandled&) { DeleteFileA(ScreenshotPath().c_str()); }

}  // namespace

void InstallScreenshotSteps() {
    HandlerSteps& steps = Steps();
    steps.captureScreen = Capture;
    steps.storeScreenshot = Store;
    steps.releaseScreenshot = Release;
    steps.deleteScreenshotFile = DeleteStoredFile;
}

}  // namespace faultra
