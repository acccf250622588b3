/*
 * Decides from the options and the handling state whether the report is sent, and whether on a
 * background thread.
 */
#include "crash/capture/handling/SendDecision.h"

#include "crash/config/ExceptionBeingHandled.h"
#include "crash/config/ModuleOptionsEx.h"

namespace faultra {

bool SendConfigured(const TFaultraModuleOptionsEx& options) {
    return options.MailDelivery() != 0 || options.WebDelivery() != 0;
}

bool SendDecision(const ExceptionBeingHandled& exception) {
    const TFaultraModuleOptionsEx& options = *exception.options;
    // With DialogKind 0, a configured, non-duplicate report is sent no matter what choices.send
    // holds.
    return SendConfigured(options) && !exception.duplicate && (exception.choices.send || options.DialogKind() == 0);
}

bool SendsInBackground(const ExceptionBeingHandled& exception) {
    return SendDecision(exception) && HasBit(exception.options->SendFlags(), SendInBackground) &&
           !exception.handlingDirectly;
}

}  // namespace faultra
