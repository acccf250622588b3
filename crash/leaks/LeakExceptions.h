#pragma once
#include "rtl/Exceptions.h"

namespace faultra {

// What the runtime reports for the leak tracker: the leaks left at the end,
// a write past a block's end, a block released twice.
RTL_EXCEPTION_CLASS(EMemoryLeak, rtl::Exception);
RTL_EXCEPTION_CLASS(EMemoryOverrun, rtl::Exception);
RTL_EXCEPTION_CLASS(EMultiFree, rtl::Exception);

}  // namespace faultra
