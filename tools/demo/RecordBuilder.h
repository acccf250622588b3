#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/paradox/TableWriter.h"

namespace demo {

struct CalendarDate {
    int year, month, day;
};

struct ClockTime {
    int hour, minute, second;
};

// Fills one record of a table, field by field and by name, in the table's
// own encodings. Fields not set stay blank. Texts are given in UTF-8 and
// stored in code page 1252, as the pharmacy's tables hold them.
class RecordBuilder {
public:
    explicit RecordBuilder(const engine::paradox::NewTable& table);

    void alpha(const std::string& field, const std::string& utf8);
    void number(const std::string& field, double value);  // Number and Money
    void date(const std::string& field, CalendarDate date);
    void logical(const std::string& field, bool value);
    void integer(const std::string& field, int64_t value);  // Short, Long and AutoInc
    void time(const std::string& field, ClockTime time);
    void timestamp(const std::string& field, CalendarDate date, ClockTime time);

    const std::vector<uint8_t>& bytes() const { return record_; }
    void clear();

private:
    struct Slot {
        uint8_t type;
        unsigned offset;
        unsigned width;
    };
    // The field's place in the record; throws when the table has no such
    // field or its type is none of `types`.
    const Slot& slot(const std::string& field, std::initializer_list<uint8_t> types) const;
    uint8_t* at(const Slot& slot) { return &record_[slot.offset]; }

    std::vector<std::string> names_;
    std::vector<Slot> slots_;
    std::vector<uint8_t> record_;
};

// Days counted as the tables count them: 0001-01-01 is day 1.
int32_t DayNumber(CalendarDate date);

// UTF-8 text of the Latin-1 range as code page 1252 bytes; anything else is
// a fault of the sample data and throws.
std::string ToCodePage1252(const std::string& utf8);

}  // namespace demo
