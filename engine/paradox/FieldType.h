#pragma once
#include <cstdint>

namespace engine::paradox {

enum FieldType : uint8_t {
    kAlpha = 0x01, kDate = 0x02, kShort = 0x03, kLong = 0x04, kCurrency = 0x05,
    kNumber = 0x06, kLogical = 0x09, kMemo = 0x0C, kBlob = 0x0D, kFormattedMemo = 0x0E,
    kOle = 0x0F, kGraphic = 0x10, kTime = 0x14, kTimestamp = 0x15, kAutoInc = 0x16,
    kBcd = 0x17, kBytes = 0x18,
};

// What the format says about one type code: its letter, the width it takes in a
// record (0: the descriptor's size byte gives it), and the first table level
// (3, 4 or 5) that knows it. Unknown codes give letter 0.
struct FieldTypeInfo {
    char letter;
    uint8_t fixedSize;
    uint8_t sinceLevel;
    bool isBlob;
};
FieldTypeInfo DescribeFieldType(uint8_t code);

// Bytes a field takes in a record, from its descriptor.
unsigned FieldWidth(uint8_t code, uint8_t sizeByte);

}  // namespace engine::paradox
