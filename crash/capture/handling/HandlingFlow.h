#pragma once
#include <array>
#include <cstddef>
#include <functional>

#include "crash/config/ExceptionBeingHandled.h"

namespace faultra {

// The steps of one exception's handling, in their order. Each takes the
// exception being handled and fills in what the later ones read.
// The report is stored before it is shown: a program ended while its dialog
// is open, or faulting again while the dialog pumps messages, keeps it.
enum class HandlingStep : uint8_t { Decide, Compose, Notify, Complete, Save, Show, Send, End };
constexpr size_t kHandlingStepCount = 8;

// How a report names a step that failed.
const char* HandlingStepName(HandlingStep step);

// What each step does. The dispatcher runs the standard flow; the handling's
// tests hand it one whose steps fault.
struct HandlingFlow {
    using Step = std::function<void(ExceptionBeingHandled&)>;
    std::array<Step, kHandlingStepCount> steps;

    Step& operator[](HandlingStep step) { return steps[static_cast<size_t>(step)]; }
    const Step& operator[](HandlingStep step) const { return steps[static_cast<size_t>(step)]; }
};

const HandlingFlow& StandardFlow();

// The steps themselves.
// The options in force, the filters, what the handling is to do.
void DecideHandling(ExceptionBeingHandled& exception);
// The call stacks, the paused threads, the report, whether it is a duplicate.
void ComposeReport(ExceptionBeingHandled& exception);
// The program's exception event, which may end the handling here.
void NotifyProgram(ExceptionBeingHandled& exception);
// The screenshot, the program's custom data, the message and dialog to show.
void CompleteReport(ExceptionBeingHandled& exception);
// The report stored in the log.
void SaveReport(ExceptionBeingHandled& exception);
// The report on its display, the user's request, the screenshot kept; what
// the user added goes into the stored report.
void ShowReport(ExceptionBeingHandled& exception);
// The report sent, and the rule against errors that repeat too often.
void SendReport(ExceptionBeingHandled& exception);
// The paused threads resumed and the end action carried out.
void EndHandling(ExceptionBeingHandled& exception);

}  // namespace faultra
