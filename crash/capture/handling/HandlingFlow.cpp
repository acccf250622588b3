/*
 * Names each handling step for reports and builds the standard flow, whose functions sit in the
 * same order as the HandlingStep enumerators, so indexing by step finds the matching function.
 */
#include "crash/capture/handling/HandlingFlow.h"

namespace faultra {

const char* HandlingStepName(HandlingStep step) {
    switch (step) {
        case HandlingStep::Decide:
            return "choosing the options";
        case HandlingStep::Compose:
            return "composing the report";
        case HandlingStep::Notify:
            return "notifying the program";
        case HandlingStep::Complete:
            return "completing the report";
        case HandlingStep::Save:
            return "saving the report";
        case HandlingStep::Show:
            return "showing the report";
        case HandlingStep::Send:
            return "sending the report";
        case HandlingStep::End:
            return "ending the handling";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

const HandlingFlow& StandardFlow() {
    // This order must match HandlingStep's, because operator[] indexes by the enumerator value.
    static const HandlingFlow flow{{DecideHandling, ComposeReport, NotifyProgram, CompleteReport, SaveReport,
                                    ShowReport, SendReport, EndHandling}};
    return flow;
}

}  // namespace faultra
