/*
 * Parses the header that every file of a family starts with into a TableHeader. ReadHeader reads
 * as far as the extended part, Decode takes the raw values, Validate rejects values that would
 * make further reading go astray, then the whole header is read again and ReadFields builds the
 * field list with offsets and names. Each problem becomes a finding: hopeless when the file is not
 * of this format, description when its description is damaged.
 */
#include "engine/paradox/TableHeader.h"

#include <algorithm>

#include "engine/paradox/Bytes.h"
#include "engine/paradox/FieldType.h"
#include "engine/paradox/HeaderLayout.h"

namespace engine::paradox {

namespace {

constexpr size_t kMaxHeader = 0xFFFF;

// blockSize() is the code times 1024, so blocks of 1, 2, 3, 4, 8, 16 or 32 KiB.
bool ValidBlockSizeCode(uint8_t code) {
    return code == 1 || code == 2 || code == 3 || code == 4 || code == 8 || code == 16 || code == 32;
}

// The values of the fixed part, and of the data part when the file has one
// and `got` bytes reach it; nothing is judged here.
TableHeader Decode(const uint8_t* b, size_t got) {
    using namespace headerpos;
    TableHeader h;
    h.recordSize = ReadLE16(b + kRecordSize);
    h.headerSize = ReadLE16(b + kHeaderSize);
    h.fileType = b[kFileType];
    h.blockSizeCode = b[kBlockSizeCode];
    h.numRecords = ReadLE32(b + kNumRecords);
    h.usedBlocks = ReadLE16(b + kUsedBlocks);
    h.totalBlocks = ReadLE16(b + kTotalBlocks);
    h.firstBlock = ReadLE16(b + kFirstBlock);
    h.lastBlock = ReadLE16(b + kLastBlock);
    h.modifiedFlags1 = b[kModifiedFlags1];
    h.indexFieldNumber = b[kIndexFieldNumber];
    h.indexRoot = ReadLE16(b + kIndexRoot);
    h.indexLevels = b[kIndexLevels];
    h.numFields = ReadLE16(b + kNumFields);
    h.keyFields = ReadLE16(b + kKeyFields);
    h.encryption1 = ReadLE32(b + kEncryption1);
    h.sortOrder = b[kSortOrder];
    h.modifiedFlags2 = b[kModifiedFlags2];
    h.indexLink = b[kIndexLink];
    h.changeCount1 = b[kChangeCount1];
    h.changeCount2 = b[kChangeCount2];
    h.secondaryLink = b[kSecondaryLink];
    h.writeProtected = b[kWriteProtected];
    h.fileVersion = b[kFileVersion];
    h.auxPasswords = b[kAuxPasswords];
    h.autoIncrement = ReadLE32(b + kAutoIncrement);
    h.firstFreeBlock = ReadLE16(b + kFirstFreeBlock);
    h.indexUpdateRequired = b[kIndexUpdateRequired];
    // When the read stopped short of the extended part, encryption2 and codePage stay 0; Validate
    // then rejects such a header.
    if (h.hasExtendedHeader() && got >= kExtendedPartEnd) {
        h.encryption2 = ReadLE32(b + kEncryption2);
        h.codePage = ReadLE16(b + kCodePage);
    }
    h.cipherKey = CipherKeyOf(b, got);
    return h;
}

// Whether the decoded values allow reading the field list: the file is one of
// a family, of a known version, and its sizes hold together. `got` is what the
// first read found, `fileSize` the whole file.
bool Validate(const TableHeader& h, size_t got, uint64_t fileSize, Findings& findings, const std::string& check) {
    if (h.fileType > kGroupXInc) {
        findings.add(kLevelHopeless, check, 0, 0, "tipo de arquivo desconhecido: não é uma tabela Paradox");
        return false;
    }
    if (h.level() == 0) {
        findings.add(kLevelHopeless, check, 0, 0,
                     "versão de arquivo desconhecida (" + std::to_string(h.fileVersion) + ")");
        return false;
    }
    if (h.hasExtendedHeader() && got < headerpos::kExtendedPartEnd) {
        findings.add(kLevelHopeless, check, 0, 0, "arquivo mais curto que o seu cabeçalho");
        return false;
    }
    if (!ValidBlockSizeCode(h.blockSizeCode)) {
        findings.add(kLevelDescription, check, 0, 0,
                     "tamanho de bloco inválido (código " + std::to_string(h.blockSizeCode) + ")");
        return false;
    }
    if (h.headerSize < headerpos::kFixedPartEnd || h.headerSize > kMaxHeader) {
        findings.add(kLevelDescription, check, 0, 0, "tamanho de cabeçalho inválido");
        return false;
    }
    if (fileSize < h.headerSize) {
        findings.add(kLevelHopeless, check, 0, 0, "arquivo mais curto que o seu cabeçalho");
        return false;
    }
    // Descriptors take two bytes per field: 10 fields need 20 bytes between descriptorsStart and
    // headerSize.
    if (h.numFields == 0 || h.numFields > 255 || h.descriptorsStart() + 2u * h.numFields > h.headerSize) {
        findings.add(kLevelDescription, check, 0, 0,
                     "número de campos inválido (" + std::to_string(h.numFields) + ")");
        return false;
    }
    return true;
}

// Empty when `at` is past the end or no zero ends the name.
std::string SortOrderNameAt(const std::vector<uint8_t>& bytes, size_t at) {
    if (at >= bytes.size()) return {};
    const auto end = std::find(bytes.begin() + long(at), bytes.end(), uint8_t(0));
    return end == bytes.end() ? std::string() : std::string(bytes.begin() + long(at), end);
}

// A name matches when the low byte of the sum of its bytes equals the sort-order byte: bytes
// adding up to 0x1A3 match 0xA3. The name "ascii" also matches a sort order of 0.
bool NamesSortOrder(const std::string& name, uint8_t sortOrder) {
    unsigned sum = 0;
    for (char c : name) sum += static_cast<unsigned char>(c);
    return !name.empty() && (uint8_t(sum) == sortOrder || (sortOrder == 0 && name == "ascii"));
}

// Reads the sequential part after the field descriptors. Returns false when it
// overruns the header.
bool ReadNames(const std::vector<uint8_t>& bytes, size_t at, TableHeader& h) {
    // Tables and .X files carry in-memory field pointers and field names; index-of-keys files
    // (.PX, .Y) carry neither.
    const bool dataLike = h.isTable() || h.fileType == kSecondaryX || h.fileType == kSecondaryXInc ||
                          h.fileType == kGroupX || h.fileType == kGroupXInc;
    at += 4;  // table name pointer, meaningful only in memory
    if (dataLike) at += 4u * h.numFields;
    // The name area is 261 bytes from version 0x0C (level 7) on, 79 before.
    const size_t nameLength = h.fileVersion >= 0x0C ? 261 : 79;
    if (at + nameLength > bytes.size()) return false;
    const auto* name = reinterpret_cast<const char*>(&bytes[at]);
    h.tableName.assign(name, strnlen(name, nameLength));
    at += nameLength;
    if (!dataLike) return true;
    for (Field& field : h.fields) {
        const auto end = std::find(bytes.begin() + long(at), bytes.end(), uint8_t(0));
        if (end == bytes.end()) return false;
        field.name.assign(bytes.begin() + long(at), end);
        at = size_t(end - bytes.begin()) + 1;
    }
    // Level 3 headers end with the field names.
    if (h.fileVersion < 0x05) return true;
    // An encrypted table may keep one byte per field here (256 with auxiliary
    // passwords); the tables of the original software we have seen keep none.
    // The sort-order name, whose bytes add up to the sort-order byte, says
    // which: the field numbers come before it.
    std::vector<size_t> cryptInfo = {0};
    if (h.encrypted()) cryptInfo.push_back(h.auxPasswords ? 256 : h.numFields);
    // The candidate without per-field bytes is kept even if it does not match; when encrypted, a
    // matching candidate after the skipped bytes replaces it. For an encrypted table of 8 fields
    // without auxiliary passwords, names are read at at+16, then at+8+16.
    for (size_t skip : cryptInfo) {
        const std::string name = SortOrderNameAt(bytes, at + skip + 2u * h.numFields);
        if (skip == 0 || NamesSortOrder(name, h.sortOrder)) h.sortOrderName = name;
        if (NamesSortOrder(name, h.sortOrder)) break;
    }
    return true;
}

// The field list of a whole header: descriptors, offsets and names, checked
// against the record size, the level and the key. False when the table's
// description cannot be trusted.
bool ReadFields(const std::vector<uint8_t>& bytes, TableHeader& h, Findings& findings, const std::string& check) {
    // Each descriptor is a type byte and a size byte; a field's offset is the sum of the widths
    // before it. A bad field does not stop the walk: every problem is reported and the list is
    // still built.
    const size_t descriptors = h.descriptorsStart();
    bool trusted = true;
    unsigned offset = 0;
    for (unsigned i = 0; i < h.numFields; ++i) {
        Field field;
        field.type = bytes[descriptors + 2 * i];
        field.sizeByte = bytes[descriptors + 2 * i + 1];
        field.width = FieldWidth(field.type, field.sizeByte);
        field.offset = offset;
        offset += field.width;
        const FieldTypeInfo info = DescribeFieldType(field.type);
        const std::string which = "campo " + std::to_string(i + 1);
        if (!info.letter) {
            findings.add(kLevelDescription, check, 0, 0,
                         which + ": tipo desconhecido (" + std::to_string(field.type) + ")");
            trusted = false;
        } else if (h.isTable() && info.sinceLevel > h.level()) {  // index files use Long at any level
            findings.add(kLevelDescription, check, 0, 0,
                         which + ": tipo " + info.letter + " não existe no nível " + LevelName(h.fileVersion));
            trusted = false;
        } else if ((info.fixedSize && field.width != info.fixedSize) || field.width == 0) {
            findings.add(kLevelDescription, check, 0, 0, which + ": tamanho inválido");
            trusted = false;
        }
        h.fields.push_back(field);
    }
    // Index entries carry three shorts after the key that no descriptor lists.
    const bool indexOfKeys = h.fileType == kPrimaryIndex || h.fileType == kSecondaryY || h.fileType == kGroupY;
    // A .PX whose key fields total 10 bytes must have a record size of 16.
    if (indexOfKeys) offset += 6;
    if (offset != h.recordSize || h.recordSize == 0) {
        findings.add(kLevelDescription, check, 0, 0,
                     "tamanho de registro " + std::to_string(h.recordSize) + " difere da soma dos campos (" +
                         std::to_string(offset) + ")");
        trusted = false;
    }
    // A block's six-byte header plus one record must fit in the block.
    if (h.isTable() && h.recordSize + 6u > h.blockSize()) {
        findings.add(kLevelDescription, check, 0, 0, "registro maior que o bloco");
        trusted = false;
    }
    if (h.keyFields > h.numFields || (h.fileType == kKeyedTable && h.keyFields == 0) ||
        (h.fileType == kUnkeyedTable && h.keyFields != 0)) {
        findings.add(kLevelDescription, check, 0, 0,
                     "número de campos-chave inválido (" + std::to_string(h.keyFields) + ")");
        trusted = false;
    }
    if (!ReadNames(bytes, descriptors + 2u * h.numFields, h)) {
        findings.add(kLevelDescription, check, 0, 0, "nomes de campos ultrapassam o cabeçalho");
        trusted = false;
    }
    return trusted;
}

}  // namespace

int TableHeader::level() const {
    if (fileVersion == 0x03 || fileVersion == 0x04) return 3;
    if (fileVersion >= 0x05 && fileVersion <= 0x09) return 4;
    if (fileVersion == 0x0A || fileVersion == 0x0B) return 5;
    if (fileVersion == 0x0C) return 7;
    return 0;
}

size_t TableHeader::descriptorsStart() const {
    return hasExtendedHeader() ? headerpos::kExtendedPartEnd : headerpos::kFixedPartEnd;
}

bool TableHeader::hasExtendedHeader() const { return HasDataPart(fileVersion, fileType); }

// Sums the widths of the first keyFields fields, stopping at the fields present.
unsigned TableHeader::keyLength() const {
    unsigned length = 0;
    for (size_t i = 0; i < keyFields && i < fields.size(); ++i) length += fields[i].width;
    return length;
}

// Versions 0x03 and 0x04 share level 3 but keep their own names.
std::string LevelName(uint8_t fileVersion) {
    if (fileVersion == 0x03) return "3.0";
    if (fileVersion == 0x04) return "3.5";
    TableHeader h;
    h.fileVersion = fileVersion;
    return h.level() ? std::to_string(h.level()) : "?";
}

// The first read may come up short: a file holding the fixed part is still decoded, and Validate
// decides whether the extended part was needed.
std::optional<TableHeader> ReadHeader(FileReader& file, Findings& findings, const std::string& check) {
    std::vector<uint8_t> bytes(headerpos::kExtendedPartEnd);
    const size_t got = file.readAt(0, bytes.data(), bytes.size());
    if (got < headerpos::kFixedPartEnd) {
        findings.add(kLevelHopeless, check, 0, 0, "arquivo curto demais para ser uma tabela Paradox");
        return std::nullopt;
    }
    TableHeader h = Decode(bytes.data(), got);
    if (!Validate(h, got, file.size(), findings, check)) return std::nullopt;
    // With headerSize validated against the file size, the whole header is read again from offset
    // 0 for the field list.
    bytes.resize(h.headerSize);
    if (file.readAt(0, bytes.data(), bytes.size()) != bytes.size()) {
        findings.add(kLevelHopeless, check, 0, 0, "cabeçalho ilegível");
        return std::nullopt;
    }
    if (!ReadFields(bytes, h, findings, check)) return std::nullopt;
    return h;
}

}  // namespace engine::paradox
