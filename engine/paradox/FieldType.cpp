/*
 * Describes each field type code of the table format: its letter, the width it takes in a record,
 * the first table level that knows it and whether its data lives outside the record. It also gives
 * the record width of one field from its code and the size byte of its descriptor.
 */
#include "engine/paradox/FieldType.h"

namespace engine::paradox {

FieldTypeInfo DescribeFieldType(uint8_t code) {
    switch (code) {
    case kAlpha: return {'A', 0, 3, false};
    case kDate: return {'D', 4, 3, false};
    case kShort: return {'S', 2, 3, false};
    case kLong: return {'I', 4, 5, false};
    case kCurrency: return {'$', 8, 3, false};
    case kNumber: return {'N', 8, 3, false};
    case kLogical: return {'L', 1, 5, false};
    case kMemo: return {'M', 0, 4, true};
    case kBlob: return {'B', 0, 4, true};
    case kFormattedMemo: return {'F', 0, 4, true};
    case kOle: return {'O', 0, 4, true};
    case kGraphic: return {'G', 0, 4, true};
    case kTime: return {'T', 4, 5, false};
    case kTimestamp: return {'@', 8, 5, false};
    case kAutoInc: return {'+', 4, 5, false};
    case kBcd: return {'#', 17, 5, false};
    case kBytes: return {'Y', 0, 5, false};
    default: return {0, 0, 0, false};
    }
}

// Only BCD replaces the size byte. Every other code, fixed-width ones included, returns the size
// byte as given: an alpha field with size byte 20 takes 20 bytes.
unsigned FieldWidth(uint8_t code, uint8_t sizeByte) {
    // A BCD descriptor's size byte holds its decimals; the field is always 17 bytes.
    if (code == kBcd) return 17;
    return sizeByte;
}

}  // namespace engine::paradox
