#pragma once
#include <functional>

#include "crash/config/ExceptionBeingHandled.h"

namespace faultra {

// Raises an event of the program on the faulting thread. An event handler
// may have changed the options, which other modules then see; whether the
// error counts as a duplicate is looked up again only when the options that
// decide it (the log flags, the log's place) changed.
void RaiseOnFaultingThread(ExceptionBeingHandled& exception, const std::function<void()>& event);

}  // namespace faultra
