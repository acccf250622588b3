/*
 * Lists where instructions start by decoding lengths one after another from the range's first
 * byte, so the starts line up with real instructions only if that first byte begins one.
 */
#include "tools/codeimage/InstructionStarts.h"

#include "crash/debuginfo/disasm/InstructionLength.h"

namespace codeimage {

std::vector<const uint8_t*> InstructionStarts(const uint8_t* code, size_t size) {
    std::vector<const uint8_t*> starts;
    for (size_t at = 0; at < size;) {
        starts.push_back(code + at);
        faultra::InstructionShape shape;
        // Passing size - at limits each decode to the bytes still left in the range.
        at += faultra::DecodeInstructionShape(code + at, size - at, shape) ? shape.length : 1;
    }
    return starts;
}

}  // namespace codeimage
