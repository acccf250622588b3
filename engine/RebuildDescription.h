#pragma once
#include <cstdint>
#include <string>

#include "engine/paradox/TableFacts.h"

// The 682-byte rebuild description that the application prepares and the
// table utility completes, and the entries of the arrays it points to.
// Addresses are 32-bit, as in the program this serves; on a 64-bit build the
// arrays cannot be reached and only the fixed part is used.
namespace engine::rebuilddesc {

constexpr unsigned kSize = 682;
constexpr unsigned kPath = 0, kDriverType = 261, kErrorTable = 293;

// Offsets of the count and the array address of each kind of entry.
struct ArrayPlace {
    unsigned count;
    unsigned address;
    unsigned entrySize;
};
constexpr ArrayPlace kFields{622, 628, 62};
constexpr ArrayPlace kIndexes{632, 638, 893};
constexpr ArrayPlace kSecurity{642, 648, 1064};
constexpr ArrayPlace kValidity{652, 658, 1219};
constexpr ArrayPlace kReferential{662, 668, 373};
constexpr ArrayPlace kOptionalParams{672, 674, 62};
constexpr unsigned kOptionalData = 678;  // 128 bytes per unit of the optional-data length

// Field entry (62 bytes): 0 field number (1-based, u16) · 2 name (32,
// zero-terminated) · 34 type code (u16) · 36 size byte of the descriptor (u16:
// Alpha length, BCD decimals, blob leader) · 38 width in the record (u16) ·
// 40 offset in the record (u16) · 42 part of the primary key (u16, 0/1) · rest 0.
// Index entry (893 bytes): 0 file name (261) · 261 kind (u16: 1 primary,
// 2 secondary, 3 composite secondary) · 263 maintained (u16, 0/1) ·
// 265 number of key fields (u16) · 267 field numbers of the table (u16 x 16,
// secondary indexes: the indexed field) · rest 0.
// Security entry (1064 bytes): 0 entry number (u16) · 2 auxiliary passwords
// (u16) · 4 encrypted (u16) · rest 0; passwords are never revealed.
// Validity-check and referential-integrity entries (1219 and 373 bytes):
// 0 entry number (u16) · 2 the .VAL file name (261) · rest 0; the checks stay
// in the .VAL, which a rebuild keeps.
namespace field {
constexpr unsigned kNumber = 0, kName = 2, kType = 34, kSizeByte = 36, kWidth = 38, kOffset = 40, kKey = 42;
}
namespace index {
constexpr unsigned kFile = 0, kKind = 261, kMaintained = 263, kKeyFields = 265, kFieldNumbers = 267;
}

// The seven counts, in the order the count call returns them.
struct Counts {
    uint16_t fields = 0, indexes = 0, security = 0, validity = 0, referential = 0, optionalParams = 0,
             optionalData = 0;
};
Counts CountsOf(const engine::paradox::TableFacts& facts);

// Fills the arrays whose addresses the description holds, at most as many
// entries as its counts allow. False when a count is not zero but its
// address is (on a 32-bit build).
bool Fill(uint8_t* description, const std::string& tablePath, const engine::paradox::TableFacts& facts);

// The error table the description names (empty when none).
std::string ErrorTableOf(const uint8_t* description);

// True when the description names this table and its fields as the header
// has them.
bool Matches(const uint8_t* description, const std::string& tablePath, const engine::paradox::TableFacts& facts);

}  // namespace engine::rebuilddesc
