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
    // Whether each of `count` keys, `stride` bytes apart, sorts above the one
    // before it (`previous`, when not null, before the first), by
    // sortCompare(): the quick pass over a block of a sorted table.
    bool ascending(const uint8_t* previous, const uint8_t* keys, uint32_t count, unsigned stride) const;

private:
    // A raw-bytes key's first eight bytes (zeros beyond its end) as a number
    // that orders like them.
    uint64_t head(const uint8_t* key) const;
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
