#pragma once
#include <string>

#include "crash/config/WarningCodes.h"

namespace faultra {

const char* ErrorCodeName(TFaultraLogErrorCode code);

struct WarningState {
    TFaultraLogErrorCode code = TFaultraLogErrorCode::None;
    std::string text;
};

// The last warning (last writer wins), read by the dialogs and the error event.
const WarningState& CurrentWarning();
void ClearWarning();

// Records a failed step. Called inside the handler of what failed: the text
// is "[section] message", or "General 'section' error." when what is in
// flight is no exception object. Also written to the debugger output.
void Warning(TFaultraLogErrorCode code, const std::string& sectionText);
// Records a failed step with its whole text, as the step made it.
void RecordWarning(TFaultraLogErrorCode code, const std::string& text);

// Filled by the parts that know them: where the exception in flight was
// raised, and whether the sending progress window is open (delivery
// failures are then also shown in a message box).
extern void* (*CurrentExceptionAddress)();
extern bool (*SendingProgressWindowOpen)();

}  // namespace faultra
