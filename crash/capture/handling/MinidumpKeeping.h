#pragma once
#include "crash/config/ExceptionBeingHandled.h"

namespace faultra {

// With `AttachMinidump` of the send flags: a minidump of the process at the
// fault, written as the attachment "Minidump.dmp" and kept beside the log
// (the report names where), for every report the log gains. A duplicate
// gets none: its first occurrence's dump is kept.
void KeepFaultMinidump(ExceptionBeingHandled& exception);
// Once the report is sent or not: the attachment goes, the kept copy stays.
void DeleteMinidumpAttachment();

// How many dumps are kept beside one log; the oldest go first.
constexpr int kKeptMinidumps = 10;

}  // namespace faultra
