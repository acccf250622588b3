#include "crash/capture/handling/ExceptionThread.h"

#include "crash/capture/ThreadCaptureState.h"
#include "crash/capture/handling/Handler.h"

namespace faultra {

TExceptionThread::TExceptionThread(ExceptionBeingHandled& exception, const HandlingFlow& flow)
    : exception_(exception), flow_(flow) {}

void TExceptionThread::Execute() {
    // An exception raised while this thread handles one is not reported.
    CurrentCaptureState().HandlingActive = true;
    try {
        result_ = HandleException(exception_, flow_);
    } catch (...) {
    }
    CurrentCaptureState().HandlingActive = false;
    running_ = false;
}

}  // namespace faultra
