#pragma once
#include <cstddef>
#include <cstdint>

namespace testsupport {

// Feeds the bytes to every foreign reader as each kind of input (MAP text,
// binary format, TD32 block, loaded image) and asks each a few questions.
// Malformed input must come back as "no data", never as a fault; run under
// AddressSanitizer a fault is reported where it happens.
void WorkOutReaders(const uint8_t* data, size_t size);

}  // namespace testsupport
