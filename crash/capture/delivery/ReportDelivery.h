#pragma once
#include <functional>

#include "crash/config/ExceptionBeingHandled.h"

namespace faultra {

// Where and how the handling has the delivery run.
struct DeliveryContext {
    // Runs an event of the program where the handling wants it run (on the
    // faulting thread while it waits, or right here).
    std::function<void(const std::function<void()>& event)> runEvent;
    // The program may show windows (it is no console program).
    bool canShowWindows = true;
};

// Sends the report of the exception through the e-mail channel and then the
// web channel the options select, with its files packed into one archive;
// tells the user and the program's events the outcome, and removes its
// temporary files.
void DeliverReport(ExceptionBeingHandled& exception, const DeliveryContext& context);

}  // namespace faultra
