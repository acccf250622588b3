#pragma once
#include <cstdint>
#include <vector>

#include "engine/paradox/Bytes.h"
#include "engine/paradox/TableHeader.h"

namespace engine::paradox {

enum class Order { Less, Equal, Greater, Unknown };

// Compares primary keys the way the table sorts them. Non-Alpha fields sort by
// their raw bytes. Alpha fields sort by bytes under the "ascii" order; under
// the language orders we fold case (and, in code page 1252, accents) and judge
// only letters, digits and spaces, answering Unknown where the exact
// collation would be needed. Unknown is never reported as a fault.
class KeyOrder {
public:
    explicit KeyOrder(const TableHeader& header);
    Order compare(const uint8_t* a, const uint8_t* b) const;
    // A total order for sorting that never contradicts compare(): where
    // compare() cannot judge, characters it cannot weigh (punctuation) sort
    // before those it can, as the language orders put them, by byte; raw
    // bytes break the remaining ties. 0 only for equal key bytes.
    int sortCompare(const uint8_t* a, const uint8_t* b) const {
        return rawBytes_ ? CompareBytes(a, b, keyLength_) : sortCompareFields(a, b);
    }
    unsigned keyLength() const { return keyLength_; }

private:
    int sortCompareFields(const uint8_t* a, const uint8_t* b) const;
    Order compareAlpha(const uint8_t* a, const uint8_t* b, unsigned width) const;
    int sortAlpha(const uint8_t* a, const uint8_t* b, unsigned width) const;

    std::vector<Field> keyFields_;
    unsigned keyLength_ = 0;
    bool rawBytes_ = true;  // every key field sorts by its bytes: one memcmp decides
    bool byteOrder_;
    bool latin1_;
};

}  // namespace engine::paradox
