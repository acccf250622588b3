#pragma once
#include <windows.h>

#include <string>

namespace faultra {

// Writes a minidump of this process to `file` as the fault left it: the
// faulting thread's exception record and context, every thread's stack, the
// module list, and the data segments of the program's own module (its
// globals; those of the system's modules would make it megabytes). Written
// under another name and renamed, so that `file` is whole or absent. False
// when the system's dump library is missing or refuses.
bool WriteMiniDump(const std::string& file, DWORD threadId, EXCEPTION_RECORD* record, CONTEXT* context);

}  // namespace faultra
