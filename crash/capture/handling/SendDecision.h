#pragma once

namespace faultra {

class TFaultraModuleOptionsEx;
struct ExceptionBeingHandled;

// E-mail or web sending is configured.
bool SendConfigured(const TFaultraModuleOptionsEx& options);

// The report is to be sent: sending is configured, the error is no
// duplicate, and the dialogs left sending on or there is no dialog.
bool SendDecision(const ExceptionBeingHandled& exception);

// It is to be sent, in the background (never when the faulting thread
// handles it itself).
bool SendsInBackground(const ExceptionBeingHandled& exception);

}  // namespace faultra
