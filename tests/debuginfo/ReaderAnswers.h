#pragma once
#include <cstdint>
#include <vector>

#include "crash/debuginfo/foreign/ForeignDebugReader.h"

namespace testsupport {

// What a reader is expected to answer for one code offset.
struct ReaderAnswer {
    uint32_t offset;
    const char* unit;
    const char* routine;
    uint32_t intoRoutine;
    uint32_t line;
    uint32_t intoLine;
    const char* file;
};

void ExpectReaderAnswers(const faultra::ForeignDebugReader& reader, const std::vector<ReaderAnswer>& answers);

}  // namespace testsupport
