#pragma once
#include <cstdint>
#include <string>

#include "crash/config/ExceptionBeingHandled.h"

namespace faultra {

// Requests the end of the program (terminate, or restart first), stored as
// the terminate operation of the options in force; ignored while the
// runtime is inactive.
void RequestEndAction(EndAction action);

// Ends the program when termination was requested: a restart starts it
// again first (same command line, start-up information and start
// directory, a new process group), unless the guard refuses. The process
// then ends at once with exit code 1: no other thread and no unit
// finalization runs any more.
void CarryOutEndAction();

// A program the runtime restarted that fails again within these seconds of
// its start ends instead of restarting, or a failure at start-up would
// restart it for ever. 60 unless set.
void SetRestartGuardSeconds(uint32_t seconds);
uint32_t RestartGuardSeconds();

// Called at start-up: whether the runtime of the program that started this
// one restarted it (the mark is taken out of the environment, so that
// programs this one starts do not inherit it).
void NoteRestartMark();
bool RestartedByRuntime();

// Whether a restart requested now would be refused, and why (the text the
// log and the message carry; empty when allowed).
std::string RestartRefusal();

}  // namespace faultra
