#include "engine/paradox/RecordCheck.h"


#include "engine/paradox/Bytes.h"
#include "engine/paradox/FieldType.h"

namespace engine::paradox {

namespace {

constexpr int64_t kLastDay = 3652059;  // 9999-12-31, counting 0001-01-01 as 1
constexpr int64_t kMsPerDay = 86400000;

// The digits themselves are not checked: the original software leaves
// non-decimal nibbles past the significant digits of values it stores.
bool BcdScaleMatches(const uint8_t* p, uint8_t decimals) { return (p[0] & 0x3F) == decimals; }

// The exponent bits of a stored double, read in place: all ones is NaN or infinity.
bool FiniteDouble(const uint8_t* p) {
    const uint8_t flip = (p[0] & 0x80) ? 0x00 : 0xFF;
    const unsigned exponent = (unsigned((p[0] ^ flip) & 0x7F) << 4) | (unsigned(p[1] ^ flip) >> 4);
    return exponent != 0x7FF;
}

// Every value of one field in `count` records: blank, or one its type allows.
bool FieldAllowed(const Field& field, const uint8_t* records, uint32_t count, unsigned stride) {
    const uint8_t* v = records + field.offset;
    switch (field.type) {
    case kLogical:
        for (uint32_t r = 0; r < count; ++r, v += stride)
            if (v[0] && v[0] != 0x80 && v[0] != 0x81) return false;
        return true;
    case kDate:  // 1 to kLastDay, stored with the sign bit flipped
        for (uint32_t r = 0; r < count; ++r, v += stride) {
            const uint32_t raw = BigEndian32(v);
            if (raw - 0x80000001u >= uint32_t(kLastDay) && raw) return false;
        }
        return true;
    case kTime:  // 0 to kMsPerDay - 1
        for (uint32_t r = 0; r < count; ++r, v += stride) {
            const uint32_t raw = BigEndian32(v);
            if (raw - 0x80000000u >= uint32_t(kMsPerDay) && raw) return false;
        }
        return true;
    case kNumber:
    case kCurrency:
    case kTimestamp:
        // An exponent of all ones shows in the first twelve bits: 0xFFF of a
        // stored positive, 0x000 of a stored negative (whose bytes are
        // inverted), which blank also starts with. Only a first byte of 0xFF
        // or 0x00 needs a closer look.
        for (uint32_t r = 0; r < count; ++r, v += stride) {
            if (uint8_t(v[0] + 1) > 1) continue;
            const unsigned top = (unsigned(v[0]) << 8 | v[1]) >> 4;
            if (top == 0xFFF || (top == 0 && BigEndian64(v))) return false;
        }
        return true;
    case kBcd:
        for (uint32_t r = 0; r < count; ++r, v += stride)
            if (!AllZero(v, field.width) && !BcdScaleMatches(v, field.sizeByte)) return false;
        return true;
    default:
        return true;
    }
}

}  // namespace

bool RecordValueCheck::allAllowed(const uint8_t* records, uint32_t count, unsigned stride) const {
    for (const Field& field : restricted_)
        if (!FieldAllowed(field, records, count, stride)) return false;
    return true;
}

RecordValueCheck::RecordValueCheck(const TableHeader& header) {
    for (size_t i = 0; i < header.fields.size(); ++i) {
        Field field = header.fields[i];
        switch (field.type) {
        case kLogical: case kDate: case kTime: case kNumber: case kCurrency: case kTimestamp: case kBcd:
            if (field.name.empty()) field.name = std::to_string(i + 1);
            restricted_.push_back(field);
            break;
        default:
            break;
        }
    }
}

void RecordValueCheck::check(const uint8_t* record, uint32_t block, uint32_t recordNumber, Findings& findings) const {
    for (const Field& field : restricted_) {
        const uint8_t* v = record + field.offset;
        if (AllZero(v, field.width)) continue;  // blank is valid for every type
        const char* problem = nullptr;
        switch (field.type) {
        case kLogical:
            if (v[0] != 0x80 && v[0] != 0x81) problem = "valor lógico inválido";
            break;
        case kDate: {
            const int64_t day = ReadRecordInt32(v);
            if (day < 1 || day > kLastDay) problem = "data fora do intervalo";
            break;
        }
        case kTime: {
            const int64_t ms = ReadRecordInt32(v);
            if (ms < 0 || ms >= kMsPerDay) problem = "hora fora do intervalo";
            break;
        }
        case kNumber:
        case kCurrency:
        case kTimestamp:
            if (!FiniteDouble(v)) problem = "número inválido (NaN ou infinito)";
            break;
        case kBcd:
            if (!BcdScaleMatches(v, field.sizeByte)) problem = "número BCD com casas decimais erradas";
            break;
        default:
            break;
        }
        if (problem)
            findings.add(kLevelDerived, "valores", block, recordNumber,
                         "campo " + field.name + ": " + problem);
    }
}

}  // namespace engine::paradox
