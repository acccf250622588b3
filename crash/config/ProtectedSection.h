#pragma once
#include <string>

namespace faultra {

// Receives the text of a fault inside one of the runtime's own sections.
using InternalErrorHandler = void (*)(const std::string& sectionText);

void SetInternalErrorHandler(InternalErrorHandler handler);

// Runs one of the runtime's sections. A fault escaping it goes to the
// internal error handler (then the section ends with a silent EAbort) or,
// with no handler installed, becomes an exception naming the section.
void RunProtectedSection(void (*routine)(), const char* sectionName);

}  // namespace faultra
