/*
 * Orders primary keys the way a table sorts them, over its leading key fields. When every key
 * field sorts by raw bytes, one byte comparison over the whole key decides. Otherwise Alpha fields
 * under a language order are folded, and then compare() may answer Unknown while sortCompare()
 * breaks every tie by bytes. ascending() checks a block of consecutive keys, using 32- or 64-bit
 * big-endian words when the key sorts by raw bytes.
 */
#include "engine/paradox/KeyOrder.h"

#include <algorithm>
#include <cstring>

#include "engine/paradox/Bytes.h"

namespace engine::paradox {

namespace {

// Primary-strength weight of a character, 0 when we do not judge it.
uint8_t Weight(uint8_t c, bool latin1) {
    // Lower-case ASCII letters fold onto their upper-case weight, so 'a' and 'A' both weigh 0x41.
    if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return c;
    if (!latin1 || c < 0xC0) return 0;
    // Latin-1 letters 0xC0-0xFF with a plain base letter; '.' marks the rest.
    static const char kBase[] = "AAAAAA.CEEEEIIII.NOOOOO.OUUUUY..AAAAAA.CEEEEIIII.NOOOOO.OUUUUY.Y";
    // The index c - 0xC0 runs from 0 to 63 for bytes 0xC0 to 0xFF, which stays inside the table's
    // 64 characters.
    const char base = kBase[c - 0xC0];
    return base == '.' ? 0 : uint8_t(base);
}

}  // namespace

KeyOrder::KeyOrder(const TableHeader& header)
    : keyFields_(header.fields.begin(),
                 header.fields.begin() + std::min<size_t>(header.keyFields, header.fields.size())),
      byteOrder_(header.sortOrder == 0 && (header.sortOrderName.empty() || header.sortOrderName == "ascii")),
      latin1_(header.codePage == 1252) {
    for (const Field& field : keyFields_) {
        keyLength_ += field.width;
        // rawBytes_ stays true only while each key field is non-Alpha or the table uses byte
        // order; one Alpha field under a language order turns it off.
        rawBytes_ = rawBytes_ && (field.type != 0x01 || byteOrder_);
    }
}

Order KeyOrder::compare(const uint8_t* a, const uint8_t* b) const {
    if (rawBytes_) {
        const int c = CompareBytes(a, b, keyLength_);
        return c < 0 ? Order::Less : c > 0 ? Order::Greater : Order::Equal;
    }
    for (const Field& field : keyFields_) {
        const uint8_t* x = a + field.offset;
        const uint8_t* y = b + field.offset;
        Order order;
        if (field.type == 0x01 && !byteOrder_) {
            order = compareAlpha(x, y, field.width);
        } else {
            const int c = std::memcmp(x, y, field.width);
            order = c < 0 ? Order::Less : c > 0 ? Order::Greater : Order::Equal;
        }
        // The first field that is not Equal decides, Unknown included, so no later field is looked
        // at after an undecidable Alpha field.
        if (order != Order::Equal) return order;
    }
    return Order::Equal;
}

uint64_t KeyOrder::head(const uint8_t* key) const {
    // Reading big-endian makes numeric order match byte order: a 3-byte key 01 02 03 becomes
    // 0x0102030000000000.
    if (keyLength_ >= 8) return BigEndian64(key);
    uint64_t value = 0;
    for (unsigned i = 0; i < 8; ++i) value = value << 8 | (i < keyLength_ ? key[i] : 0);
    return value;
}

bool KeyOrder::ascending(const uint8_t* previous, const uint8_t* keys, uint32_t count, unsigned stride) const {
    // With no key before the block, its first key is the one the second is
    // compared with: every comparison below has both keys in hand.
    if (!previous) {
        if (count == 0) return true;
        previous = keys;
        keys += stride;
        --count;
    }
    if (!rawBytes_) {
        for (uint32_t i = 0; i < count; previous = keys, keys += stride, ++i)
            if (sortCompareFields(previous, keys) >= 0) return false;
        return true;
    }
    if (keyLength_ == 4) {  // Long, Date, short Alpha codes: one 32-bit word
        uint32_t before = BigEndian32(previous);
        for (uint32_t i = 0; i < count; keys += stride, ++i) {
            const uint32_t now = BigEndian32(keys);
            // Only a strictly greater key passes, so a repeated key fails the block.
            if (now <= before) return false;
            before = now;
        }
        return true;
    }
    // Keys of a sorted table differ mostly in their first eight bytes: one
    // comparison of numbers each, and the rest of the bytes only on a tie.
    uint64_t before = head(previous);
    for (uint32_t i = 0; i < count; previous = keys, keys += stride, ++i) {
        const uint64_t now = head(keys);
        if (now < before) return false;
        // A tie in the head is settled by the remaining bytes; a key of eight bytes or fewer lies
        // wholly in the head, so a tie means equal keys and the block fails.
        if (now == before && (keyLength_ <= 8 || CompareBytes(previous + 8, keys + 8, keyLength_ - 8) >= 0))
            return false;
        before = now;
    }
    return true;
}

int KeyOrder::sortCompareFields(const uint8_t* a, const uint8_t* b) const {
    for (const Field& field : keyFields_) {
        const uint8_t* x = a + field.offset;
        const uint8_t* y = b + field.offset;
        const int c = field.type == 0x01 && !byteOrder_ ? sortAlpha(x, y, field.width) : std::memcmp(x, y, field.width);
        if (c != 0) return c;
    }
    return 0;
}

int KeyOrder::sortAlpha(const uint8_t* a, const uint8_t* b, unsigned width) const {
    const auto rank = [this](uint8_t c) {
        if (c == 0) return 0;
        const uint8_t w = Weight(c, latin1_);
        // Weighed characters rank at 256 and above, the rest at their byte value and NUL at 0: 'a'
        // ranks 321 and 'B' 322, while '-' ranks 45 and sorts ahead of both.
        return w ? 256 + int(w) : int(c);
    };
    for (unsigned i = 0; i < width; ++i) {
        const int ra = rank(a[i]), rb = rank(b[i]);
        if (ra != rb) return ra - rb;
        if (ra == 0) break;
    }
    // Equal ranks fall back to raw bytes, so 'a' and 'A' still order by byte, and 0 comes only for
    // identical fields.
    return std::memcmp(a, b, width);
}

Order KeyOrder::compareAlpha(const uint8_t* a, const uint8_t* b, unsigned width) const {
    if (std::memcmp(a, b, width) == 0) return Order::Equal;
    for (unsigned i = 0; i < width; ++i) {
        if (a[i] == 0 || b[i] == 0) {
            if (a[i] == b[i]) return Order::Unknown;  // equal at primary strength only
            // The value that ends first is shorter and sorts first: "AB" then NUL against "ABC"
            // gives Less.
            return a[i] == 0 ? Order::Less : Order::Greater;
        }
        const uint8_t wa = Weight(a[i], latin1_), wb = Weight(b[i], latin1_);
        if (!wa || !wb) return Order::Unknown;
        if (wa != wb) return wa < wb ? Order::Less : Order::Greater;
    }
    // All weights matched while the bytes differ, as with "abc" against "ABC": only the exact
    // collation could order them.
    return Order::Unknown;
}

}  // namespace engine::paradox
