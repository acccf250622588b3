#pragma once
#include "crash/capture/delivery/ReportDelivery.h"
#include "crash/config/ExceptionBeingHandled.h"

namespace faultra {

// Where the handling thread delivers: the program's events run on the
// faulting thread while it waits.
DeliveryContext ForegroundDelivery(ExceptionBeingHandled& exception);

// Sends the report on a thread of its own, which takes a private copy of
// the exception (the faulting thread goes on and may free its own) and
// waits for the dispatcher lock, so that the handling of this exception
// ends first and no other is handled while the report travels. Afterwards
// it applies the repeat rule and carries out the end action.
void StartSendThread(const ExceptionBeingHandled& exception);

// Returns once no report is being sent in the background, waiting at most
// the channels' time budget before cancelling the send.
void WaitForSendThreads();

// What follows sending on either thread: the screenshot file goes, and the
// rule against errors that repeat too often may request the end action.
void FinishSending(ExceptionBeingHandled& exception);

}  // namespace faultra
