/*
 * Encodes one fixed-width record of a new table. The constructor lays the columns end to end, each
 * as wide as FieldWidth gives, and zeroes the buffer; each setter finds its field by name, checks
 * its type and writes the value in that field's byte format into the slot. Dates become day
 * numbers from DayNumber, times milliseconds and texts code page 1252; clear() zeroes the buffer
 * so the same builder can fill the next record.
 */
#include "tools/demo/RecordBuilder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/paradox/Bytes.h"
#include "engine/paradox/FieldType.h"

namespace demo {

using namespace engine::paradox;

namespace {

// Big-endian IEEE; positives get the sign bit set, negatives are inverted,
// so that the bytes sort like the values.
void WriteRecordDouble(uint8_t* p, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Keeps byte order equal to value order: 1.0 (0x3FF0…) becomes 0xBFF0…, while -1.0 (0xBFF0…)
    // inverts to 0x400F…, so it sorts below.
    bits = value < 0 ? ~bits : bits | (uint64_t(1) << 63);
    for (int i = 7; i >= 0; --i, bits >>= 8) p[i] = uint8_t(bits);
}

constexpr int64_t kMillisecondsPerDay = 86400000;

// 08:30:15 gives 30,615 seconds, 30,615,000 ms.
int64_t Milliseconds(ClockTime time) { return ((time.hour * 60 + time.minute) * 60 + time.second) * 1000; }

}  // namespace

int32_t DayNumber(CalendarDate date) {
    // Days from civil dates (proleptic Gregorian), shifted so that
    // 1970-01-01, day 0 of the civil count, is day 719163.
    const int y = date.year - (date.month <= 2);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Counts from 1 March, so a leap day falls at the year's end: 0001-01-01 gives y 0, doy 306,
    // and 306 - 719468 + 719163 = 1.
    const int doy = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 719163;
}

std::string ToCodePage1252(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += char(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            // Two-byte sequences led by C2 or C3 carry code points 0x80 to 0xFF: ã, C3 A3, becomes
            // 0xE3. A lead byte at the very end of the text throws.
            out += char(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            throw std::invalid_argument("sample text outside Latin-1: " + utf8);
        }
    }
    return out;
}

RecordBuilder::RecordBuilder(const NewTable& table) {
    unsigned offset = 0;
    for (const auto& column : table.columns) {
        const unsigned width = FieldWidth(column.type, column.sizeByte);
        names_.push_back(column.name);
        slots_.push_back({column.type, offset, width});
        offset += width;
    }
    record_.assign(offset, 0);
}

void RecordBuilder::clear() { std::fill(record_.begin(), record_.end(), 0); }

const RecordBuilder::Slot& RecordBuilder::slot(const std::string& field, std::initializer_list<uint8_t> types) const {
    const auto found = std::find(names_.begin(), names_.end(), field);
    if (found == names_.end()) throw std::invalid_argument("no field " + field);
    const Slot& s = slots_[size_t(found - names_.begin())];
    if (std::find(types.begin(), types.end(), s.type) == types.end())
        throw std::invalid_argument("field " + field + " has another type");
    return s;
}

void RecordBuilder::alpha(const std::string& field, const std::string& utf8) {
    const Slot& s = slot(field, {kAlpha});
    const std::string text = ToCodePage1252(utf8);
    // Measured after conversion, so SÃO counts three bytes, not four.
    if (text.size() > s.width) throw std::invalid_argument("text too long for " + field + ": " + utf8);
    // Zeroes the whole slot first so a shorter text leaves no tail of an earlier one.
    std::memset(at(s), 0, s.width);
    std::memcpy(at(s), text.data(), text.size());
}

void RecordBuilder::number(const std::string& field, double value) {
    WriteRecordDouble(at(slot(field, {kNumber, kCurrency})), value);
}

void RecordBuilder::date(const std::string& field, CalendarDate date) {
    WriteRecordInt(at(slot(field, {kDate})), 4, DayNumber(date));
}

// Zero is what a field never set holds, so true and false take 0x81 and 0x80.
void RecordBuilder::logical(const std::string& field, bool value) { *at(slot(field, {kLogical})) = value ? 0x81 : 0x80; }

void RecordBuilder::integer(const std::string& field, int64_t value) {
    const Slot& s = slot(field, {kShort, kLong, kAutoInc});
    WriteRecordInt(at(s), s.width, value);
}

void RecordBuilder::time(const std::string& field, ClockTime time) {
    WriteRecordInt(at(slot(field, {kTime})), 4, Milliseconds(time));
}

void RecordBuilder::timestamp(const std::string& field, CalendarDate date, ClockTime time) {
    // The product is int64: a day near 740,000 gives about 6.4e13 ms, exact in a double.
    WriteRecordDouble(at(slot(field, {kTimestamp})), double(DayNumber(date) * kMillisecondsPerDay + Milliseconds(time)));
}

}  // namespace demo
