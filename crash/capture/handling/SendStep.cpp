#include "crash/capture/handling/EndActions.h"
#include "crash/capture/handling/HandlingFlow.h"
#include "crash/capture/handling/HandlingHistory.h"
#include "crash/capture/handling/ProgressSections.h"
#include "crash/capture/handling/RepeatRule.h"
#include "crash/capture/handling/SendDecision.h"
#include "crash/config/HandlerSteps.h"
#include "crash/config/ModuleOptionsEx.h"

namespace faultra {

void SendReport(ExceptionBeingHandled& exception) {
    const TFaultraModuleOptionsEx& options = *exception.options;
    const HandlerSteps& steps = Steps();
    InProgress(exception, Progress::Sending);
    if (exception.choices.send && steps.send) steps.send(exception);
    if (SendsInBackground(exception)) return;
    if (steps.deleteScreenshotFile) steps.deleteScreenshotFile(exception);
    if (options.RepeatAction() != 0 &&
        RepeatsTooOften(History().crashTimes, options.RepeatCount(), options.RepeatMinutes()))
        RequestEndAction(static_cast<EndAction>(options.RepeatAction()));
}

}  // namespace faultra
