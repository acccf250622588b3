#pragma once
#include <atomic>

#include "crash/capture/handling/HandlingFlow.h"
#include "rtl/Thread.h"

namespace faultra {

// Runs the handling of one exception while the faulting thread waits, so
// that a damaged stack or message queue of the faulting thread does not
// stop the report, and other threads can be suspended for their stacks.
class TExceptionThread : public rtl::Thread {
public:
    TExceptionThread(ExceptionBeingHandled& exception, const HandlingFlow& flow);

    bool running() const { return running_; }
    bool result() const { return result_; }

protected:
    void Execute() override;

private:
    ExceptionBeingHandled& exception_;
    const HandlingFlow& flow_;
    std::atomic<bool> running_{true};
    bool result_ = true;
};

}  // namespace faultra
