#pragma once
#include <vector>

#include "crash/config/ByteStream.h"
#include "crash/config/ExceptionFilters.h"
#include "crash/config/OptionValues.h"

namespace faultra {

// The byte that every stored string byte is XOR-ed with.
constexpr uint8_t StringScrambleByte = 0xA7;

// Writes the options in the current layout.
void WriteOptionValues(ByteWriter& stream, const OptionValues& values,
                       const std::vector<TFaultraExceptionFilter>& filters);

// Reads the layout of `version` over `values`: what an older layout lacks
// keeps the value it had. `filters` is replaced.
void ReadOptionValues(ByteReader& stream, int version, OptionValues& values,
                      std::vector<TFaultraExceptionFilter>& filters);

}  // namespace faultra
