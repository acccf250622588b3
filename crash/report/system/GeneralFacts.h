#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "crash/report/text/GeneralGroups.h"

namespace faultra {

// What the handling of one exception knows that the system cannot tell.
struct ExceptionContext {
    SYSTEMTIME programStart{};   // local
    SYSTEMTIME exceptionTime{};  // local
    double buildStampUtc = 0;    // of the runtime's own module; 0 without one
    uint32_t raiseAddress = 0;
    std::string typeName;  // "Unknown exception type" for no valid object
    std::string message;   // from ExceptionMessage, or "Unknown error message."
    std::string exceptionId;
    std::string email;       // as typed in the send dialog
    std::string focusClass;  // the focused window when the exception was taken
    std::string focusText;
    bool activeControlsShown = true;
};

// Every value of the general groups.
GeneralValues GatherGeneralValues(const ExceptionContext& context);

}  // namespace faultra
