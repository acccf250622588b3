/*
 * Splits a code buffer into the addresses where successive instructions begin, using the hook's
 * instruction-length decoder.
 */
#include "InstructionStarts.h"

#include "crash/capture/hook/InstructionLength.h"

namespace faultra::testing {

std::vector<const uint8_t*> InstructionStarts(const uint8_t* code, size_t size) {
    std::vector<const uint8_t*> starts;
    for (size_t at = 0; at < size;) {
        starts.push_back(code + at);
        InstructionShape shape;
        // A byte the decoder cannot read counts as a one-byte instruction, so the walk still moves
        // on.
        at += DecodeInstructionShape(code + at, size - at, shape) ? shape.length : 1;
    }
    return starts;
}

}  // namespace faultra::testing
