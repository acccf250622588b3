#pragma once
#include <cstddef>

namespace faultra {

// Bytes from `code` up to and including the first instruction whose opcode
// lies in 0xC2..0xCB (the returns and their neighbours), decoding at most
// `maximum` bytes; an undecodable byte counts as one. Memory that cannot be
// read before the scan ends gives 1; a maximum of 0 gives 0.
size_t RoutineLength(const void* code, size_t maximum);

}  // namespace faultra
