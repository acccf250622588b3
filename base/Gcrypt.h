#pragma once

namespace base {

// Makes libgcrypt ready for use: its version check, which must come before
// any other call, and a log that keeps only errors. Cheap after the first call.
void StartGcrypt();

}  // namespace base
