#pragma once
#include "tools/crashlab/LabCommand.h"

namespace crashlab {

// Raises the command's kind on the thread it asks for, inside a catch of the
// lab's own when asked, and waits for a thread to end. What happened is
// written to standard output.
void RunLabKind(const LabCommand& command);

}  // namespace crashlab
