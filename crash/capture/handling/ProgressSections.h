#pragma once
#include "crash/config/ExceptionBeingHandled.h"

namespace faultra {

// The part of the handling in progress, named in the internal error entry
// of a fault by its number. The report builder marks its own parts with
// numbers of its own.
enum class Progress : int {
    Start = 0,
    ThreadSnapshot = 1,
    Choices = 2,
    SendWanted = 3,
    CallStacks = 4,
    PausingThreads = 5,
    ModuleLists = 6,
    RecordFilled = 7,
    CustomData = 8,
    HandledCount = 9,
    Message = 10,
    DialogKind = 11,
    BeforeShowing = 12,
    Showing = 13,
    AfterShowing = 14,
    Saving = 15,
    Sending = 16,
    EndAction = 18,
    OptionsSelected = 101,
    DevelopmentEnvironment = 104,
    Filters = 201,
    ReportBuilt = 702,
    ModulesRecorded = 703,
    Duplicate = 704,
    WarningCleared = 705,
    Environment = 706,
};

inline void InProgress(ExceptionBeingHandled& exception, Progress section) {
    exception.progressSection = static_cast<int>(section);
}

}  // namespace faultra
