#include "crash/capture/handling/ExceptionThread.h"

#include "crash/capture/ThreadCaptureState.h"

namespace faultra {

TExceptionThread::TExceptionThread(HandlerArguments arguments) : arguments_(std::move(arguments)) {
    FillFromCaptureState(arguments_.params);
}

void TExceptionThread::Execute() {
    // An exception raised while this thread handles one is not reported.
    CurrentCaptureState().HandlingActive = true;
    try {
        result_ = HandleException(arguments_);
    } catch (...) {
    }
    CurrentCaptureState().HandlingActive = false;
    running_ = false;
}

}  // namespace faultra
