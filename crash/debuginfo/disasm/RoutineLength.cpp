/*
 * Measures a routine by decoding its machine code one instruction at a time with
 * DecodeInstructionShape until a one-byte opcode in C2..CB ends it. The scan is first clamped to
 * the bytes base::ReadableBytes reports as readable.
 */
#include "crash/debuginfo/disasm/RoutineLength.h"

#include "base/MemoryAccess.h"
#include "crash/debuginfo/disasm/InstructionLength.h"

namespace faultra {

size_t RoutineLength(const void* address, size_t maximum) {
    if (maximum == 0) return 0;
    const auto* code = static_cast<const uint8_t*>(address);
    const size_t readable = base::ReadableBytes(code, maximum);
    size_t offset = 0;
    while (offset < readable) {
        InstructionShape shape;
        if (!DecodeInstructionShape(code + offset, readable - offset, shape)) {
            // Skipping one byte keeps the scan moving past an encoding the decoder rejects.
            ++offset;
            continue;
        }
        offset += shape.length;
        if (!shape.twoByte && shape.opcode >= 0xC2 && shape.opcode <= 0xCB) return offset;
    }
    // Scanning on would have read memory that cannot be read.
    return readable < maximum ? 1 : offset;
}

}  // namespace faultra
