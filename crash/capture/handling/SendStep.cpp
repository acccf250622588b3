/*
 * Sends the report in one of two ways. One hands a copy to a background thread, which runs
 * FinishSending itself. The other delivers here, and only when the user's choice left sending on,
 * then finishes.
 */
#include "crash/capture/handling/HandlingFlow.h"
#include "crash/capture/handling/ProgressSections.h"
#include "crash/capture/handling/SendDecision.h"
#include "crash/capture/handling/SendThread.h"

namespace faultra {

void SendReport(ExceptionBeingHandled& exception) {
    InProgress(exception, Progress::Sending);
    if (SendsInBackground(exception)) {
        StartSendThread(exception);
        return;
    }
    if (exception.choices.send) DeliverReport(exception, ForegroundDelivery(exception));
    FinishSending(exception);
}

}  // namespace faultra
