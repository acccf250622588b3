#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace codeimage {

// Where each instruction of a code range starts, decoded one after the other
// from its first byte with the runtime's length decoder (a byte it cannot
// decode counts as one instruction).
std::vector<const uint8_t*> InstructionStarts(const uint8_t* code, size_t size);

}  // namespace codeimage
