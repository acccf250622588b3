#pragma once
#include <cstdint>
#include <vector>

#include "engine/paradox/Finding.h"
#include "engine/paradox/TableHeader.h"

namespace engine::paradox {

// Checks the values of records against what their field types allow. Only
// the fields whose type restricts its bytes are looked at, which keeps the
// data walk close to the speed of reading.
class RecordValueCheck {
public:
    explicit RecordValueCheck(const TableHeader& header);
    // Whether every value of `count` records, `stride` bytes apart, is one its
    // type allows: the quick pass, one field at a time, that finds nothing to say.
    bool allAllowed(const uint8_t* records, uint32_t count, unsigned stride) const;
    // Adds a finding for each value of one record that its type does not allow.
    void check(const uint8_t* record, uint32_t block, uint32_t recordNumber, Findings& findings) const;

private:
    std::vector<Field> restricted_;
};

}  // namespace engine::paradox
