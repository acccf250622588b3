/*
 * Checks one record's values against their field types, and decodes stored doubles. Each bad value
 * adds one finding at kLevelDerived under "valores". The finding names the field, or gives its
 * 1-based position when the field has no name. Blank fields and types without a case are not
 * checked.
 */
#include "app/engine/paradox/RecordCheck.h"

#include <cmath>
#include <cstring>

#include "app/engine/paradox/Bytes.h"
#include "app/engine/paradox/FieldType.h"

namespace paradox {

namespace {

constexpr int64_t kLastDay = 3652059;  // 9999-12-31, counting 0001-01-01 as 1
// 24 × 60 × 60 × 1000. A valid time runs from 0 to 86,399,999.
constexpr int64_t kMsPerDay = 86400000;

// The digits themselves are not checked: the original software leaves
// non-decimal nibbles past the significant digits of values it stores.
bool BcdScaleMatches(const uint8_t* p, uint8_t decimals) { return (p[0] & 0x3F) == decimals; }

}  // namespace

double DecodeDouble(const uint8_t* p) {
    uint8_t b[8];
    std::memcpy(b, p, 8);
    // A set top bit marks a value stored with only that bit flipped, and it is cleared. Otherwise
    // every byte is inverted. Stored BF F0 00…00 becomes 3F F0 00…00, which is 1.0.
    if (b[0] & 0x80) b[0] &= 0x7F;
    else
        for (uint8_t& x : b) x = uint8_t(~x);
    uint64_t bits = 0;
    // The bytes are stored most significant first.
    for (uint8_t x : b) bits = (bits << 8) | x;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void CheckRecordValues(const TableHeader& header, const uint8_t* record, uint32_t block, uint32_t recordNumber,
                       Findings& findings) {
    for (size_t i = 0; i < header.fields.size(); ++i) {
        const Field& field = header.fields[i];
        const uint8_t* v = record + field.offset;
        if (AllZero(v, field.width)) continue;  // blank is valid for every type
        const char* problem = nullptr;
        switch (field.type) {
        case kLogical:
            // Only 0x80 and 0x81 are accepted.
            if (v[0] != 0x80 && v[0] != 0x81) problem = "valor lógico inválido";
            break;
        case kDate: {
            const int64_t day = ReadRecordInt(v, 4);
            if (day < 1 || day > kLastDay) problem = "data fora do intervalo";
            break;
        }
        case kTime: {
            const int64_t ms = ReadRecordInt(v, 4);
            if (ms < 0 || ms >= kMsPerDay) problem = "hora fora do intervalo";
            break;
        }
        case kNumber:
        case kCurrency:
        case kTimestamp:
            if (!std::isfinite(DecodeDouble(v))) problem = "número inválido (NaN ou infinito)";
            break;
        case kBcd:
            if (!BcdScaleMatches(v, field.sizeByte)) problem = "número BCD com casas decimais erradas";
            break;
        default:
            break;
        }
        if (problem)
            findings.add(kLevelDerived, "valores", block, recordNumber,
                         "campo " + (field.name.empty() ? std::to_string(i + 1) : field.name) + ": " + problem);
    }
}

}  // namespace paradox
