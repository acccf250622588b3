#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Where the header of a family file (.DB, .PX, .Xnn, .Ynn) keeps each value.
// Words are little-endian; widths are in the comments (u8 unless said).
namespace engine::paradox::headerpos {

// Fixed part, common to every file of a family.
constexpr size_t kRecordSize = 0x00;  // u16
constexpr size_t kHeaderSize = 0x02;  // u16
constexpr size_t kFileType = 0x04;
constexpr size_t kBlockSizeCode = 0x05;     // block size in KiB
constexpr size_t kNumRecords = 0x06;        // u32
constexpr size_t kUsedBlocks = 0x0A;        // u16
constexpr size_t kTotalBlocks = 0x0C;       // u16
constexpr size_t kFirstBlock = 0x0E;        // u16
constexpr size_t kLastBlock = 0x10;         // u16
constexpr size_t kModifiedFlags1 = 0x14;    // non-zero: left open, needs a rebuild
constexpr size_t kIndexFieldNumber = 0x15;  // .Xnn: the indexed field
constexpr size_t kIndexRoot = 0x1E;         // u16, .PX and .Ynn
constexpr size_t kIndexLevels = 0x20;       // .PX and .Ynn
constexpr size_t kNumFields = 0x21;         // u16
constexpr size_t kKeyFields = 0x23;         // u16
constexpr size_t kEncryption1 = 0x25;       // u32: the key of level 3 tables, .PX and .Ynn
constexpr size_t kSortOrder = 0x29;
constexpr size_t kModifiedFlags2 = 0x2A;
constexpr size_t kIndexLink = 0x2C;  // .PX/.Ynn: the parent's change count it was written for
constexpr size_t kChangeCount1 = 0x2D;
constexpr size_t kChangeCount2 = 0x2E;   // restructure version, which the .VAL repeats
constexpr size_t kSecondaryLink = 0x2F;  // .Xnn: the table's change count it was written for
constexpr size_t kWriteProtected = 0x38;
constexpr size_t kFileVersion = 0x39;
constexpr size_t kMaxBlocks = 0x3A;  // u16
constexpr size_t kAuxPasswords = 0x3D;
constexpr size_t kAutoIncrement = 0x49;   // u32
constexpr size_t kFirstFreeBlock = 0x4D;  // u16
constexpr size_t kIndexUpdateRequired = 0x4F;
constexpr size_t kFixedPartEnd = 0x58;

// Data part of level 4 and later tables and of their .Xnn.
constexpr size_t kVersionWord1 = 0x58;    // u16: 0x0100 | file version
constexpr size_t kVersionWord2 = 0x5A;    // u16
constexpr size_t kEncryption2 = 0x5C;     // u32: the key; 0x25 then holds kEncryptionMoved
constexpr size_t kHighestFieldId = 0x64;  // u16: fields + 1
constexpr size_t kCodePage = 0x6A;        // u16
constexpr size_t kExtendedPartEnd = 0x78;

constexpr uint32_t kEncryptionMoved = 0xFF00FF00u;

}  // namespace engine::paradox::headerpos

namespace engine::paradox {

// The file types of header byte kFileType ("Inc": maintained as the table changes).
enum FileType : uint8_t {
    kKeyedTable = 0,
    kPrimaryIndex = 1,
    kUnkeyedTable = 2,
    kSecondaryX = 3,
    kSecondaryY = 4,
    kSecondaryXInc = 5,
    kGroupX = 6,
    kGroupY = 7,
    kGroupXInc = 8,
};

// Whether a file has the data part: level 4 and later tables and their .Xnn.
bool HasDataPart(uint8_t fileVersion, uint8_t fileType);

// The key a file's blocks are enciphered with, from the first `size` bytes
// of its header; 0 when they are plain or the key lies beyond them.
uint32_t CipherKeyOf(const uint8_t* header, size_t size);

// Sets the counters of a file whose `blocks` blocks hold `records` records,
// chained 1..n in file order with no free block, and marks it closed
// cleanly. The one place that writes them, for tables and indexes alike.
void WriteCleanCounters(std::vector<uint8_t>& header, uint32_t records, uint32_t blocks);

}  // namespace engine::paradox
