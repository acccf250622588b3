#pragma once

namespace faultra {

// Plugs the runtime's side of the leak tracker in: a misused block is
// reported where it is released, and the leaks left at the end are
// reported as one EMemoryLeak by a runtime started again for them (its own
// shut-down has run by then).
void PlugLeakHandOver();

// Keeps the running module's options for the runtime started again for the
// leak report (called by the shut-down, which frees them).
void KeepOptionsForLeakReport();

}  // namespace faultra
