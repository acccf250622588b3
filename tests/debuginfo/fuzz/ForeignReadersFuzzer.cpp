/*
 * Hands each fuzzer input, with its length, to testsupport::WorkOutReaders and always returns 0.
 */
#include <cstddef>
#include <cstdint>

#include "../writers/ReaderWorkout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    testsupport::WorkOutReaders(data, size);
    return 0;
}
