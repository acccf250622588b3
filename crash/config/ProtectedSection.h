#pragma once
#include <string>

namespace faultra {

// Receives the text of a fault inside one of the runtime's own sections.
using InternalErrorHandler = void (*)(const std::string& sectionText);

void SetInternalErrorHandler(InternalErrorHandler handler);

// True while an internal error is being logged: the address look-up then
// names the runtime's own units too and avoids what could fault again.
bool InternalErrorInProgress();
void SetInternalErrorInProgress(bool inProgress);

// Runs one of the runtime's sections. A fault escaping it goes to the
// internal error handler (then the section ends with a silent EAbort) or,
// with no handler installed, becomes an exception naming the section.
void RunProtectedSection(void (*routine)(), const char* sectionName);

}  // namespace faultra
