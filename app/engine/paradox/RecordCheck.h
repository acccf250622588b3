#pragma once
#include <cstdint>

#include "app/engine/paradox/Finding.h"
#include "app/engine/paradox/TableHeader.h"

namespace paradox {

// Checks the values of one record against what its field types allow.
void CheckRecordValues(const TableHeader& header, const uint8_t* record, uint32_t block, uint32_t recordNumber,
                       Findings& findings);

// A stored double (Number, Money, Timestamp) as a value.
double DecodeDouble(const uint8_t* p);

}  // namespace paradox
