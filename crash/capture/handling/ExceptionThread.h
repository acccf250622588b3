#pragma once
#include <atomic>

#include "crash/capture/handling/Handler.h"
#include "rtl/Thread.h"

namespace faultra {

// Runs the handler for one exception while the faulting thread waits, so
// that a damaged stack or message queue of the faulting thread does not
// stop the report, and other threads can be suspended for their stacks.
// Made on the faulting thread, which fills the notification parameters the
// capture point left empty from its own capture state.
class TExceptionThread : public rtl::Thread {
public:
    explicit TExceptionThread(HandlerArguments arguments);

    bool running() const { return running_; }
    bool result() const { return result_; }

protected:
    void Execute() override;

private:
    HandlerArguments arguments_;
    std::atomic<bool> running_{true};
    bool result_ = true;
};

}  // namespace faultra
