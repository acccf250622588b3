/*
 * Rewrites a table and its derived family files as one unit. begin() sets up, for a keyed table,
 * the .PX layout and a writer for each secondary index the family has. It registers a callback
 * that collects each finished block's first key, then creates the new table under a staged name.
 * append() takes records in final order. commit() finishes the table, writes the staged indexes
 * and the .VAL link, copies untouched files to an optional backup, and lets FamilySwap put
 * everything in place.
 */
#include "engine/paradox/FamilyRewrite.h"

#include <cctype>

#include "base/PathPieces.h"
#include "engine/paradox/FileWriter.h"
#include "engine/paradox/IndexCheck.h"
#include "engine/paradox/ValidityFile.h"

namespace engine::paradox {

namespace {

// The .PX header of the family when it describes this table's key, so that
// its block size and the bytes we do not manage survive.
std::vector<uint8_t> UsablePrimaryHeader(const std::string& path, const TableHeader& table) {
    FileReader file;
    if (path.empty() || file.open(path) != OpenResult::Ok) return {};
    Findings ignored;
    // Problems in the old index are of no interest here: a header that does not read or does not
    // fit is simply not reused.
    const auto index = ReadHeader(file, ignored, "");
    // The old header is kept only when it is a primary index over exactly this key: each record is
    // the key plus 6 bytes, and each index field matches the table's field in type and width.
    // Otherwise the empty result keeps no header.
    if (!index || index->fileType != kPrimaryIndex || index->recordSize != table.keyLength() + 6 ||
        index->fields.size() != table.keyFields)
        return {};
    for (size_t i = 0; i < index->fields.size(); ++i)
        if (index->fields[i].type != table.fields[i].type || index->fields[i].width != table.fields[i].width) return {};
    return ReadRawHeader(file, *index);
}

}  // namespace

PrimaryIndexLayout IndexLayoutOf(const TableHeader& keyed, uint8_t fileType, std::vector<uint8_t> oldHeader) {
    PrimaryIndexLayout layout;
    // Each key field adds two bytes, its type and its size byte; the second bound stops at the
    // field count should keyFields exceed it.
    for (size_t i = 0; i < keyed.keyFields && i < keyed.fields.size(); ++i) {
        layout.keyDescriptors.push_back(keyed.fields[i].type);
        layout.keyDescriptors.push_back(keyed.fields[i].sizeByte);
    }
    layout.keyLength = keyed.keyLength();
    layout.fileVersion = keyed.fileVersion;
    layout.blockSizeCode = keyed.blockSizeCode;
    layout.sortOrder = keyed.sortOrder;
    layout.fileType = fileType;
    layout.header = std::move(oldHeader);
    return layout;
}

std::vector<uint8_t> ReadRawHeader(FileReader& file, const TableHeader& header) {
    std::vector<uint8_t> bytes(header.headerSize);
    // A short read yields an empty vector, which begin() treats as failure.
    if (file.readAt(0, bytes.data(), bytes.size()) != bytes.size()) return {};
    return bytes;
}

FamilyRewrite::FamilyRewrite(const TableHeader& header, std::vector<uint8_t> rawHeader, const Family& family)
    : header_(header), rawHeader_(std::move(rawHeader)), family_(family) {}

std::string FamilyRewrite::siblingPath(const char* extension) const {
    // Same base name, and the extension in the case the table's own uses.
    const std::string& table = family_.table;
    const size_t dot = table.find_last_of('.');
    // The case of the first letter of the table's extension decides, so 'orders.db' gives
    // 'orders.px' and 'ORDERS.DB' gives 'ORDERS.PX'.
    const bool lower = dot != std::string::npos && dot + 1 < table.size() &&
                       std::islower(static_cast<unsigned char>(table[dot + 1]));
    std::string ext = extension;
    if (lower)
        for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return table.substr(0, dot == std::string::npos ? table.size() : dot) + "." + ext;
}

bool FamilyRewrite::begin() {
    if (rawHeader_.empty()) return false;
    if (header_.fileType == kKeyedTable) {
        // An existing .PX is replaced under its own name; without one, the new one is named beside
        // the table.
        primaryPath_ = family_.primaryIndex.empty() ? siblingPath("PX") : family_.primaryIndex;
        keyed_ = true;
        primary_ = IndexLayoutOf(header_, kPrimaryIndex, UsablePrimaryHeader(family_.primaryIndex, header_));
        primary_.link = ExpectedIndexLink(header_);
        for (const Family::Secondary& files : family_.secondaries)
            if (auto writer = SecondaryIndexWriter::For(files, header_)) secondaries_.push_back(std::move(writer));
        // The table writer calls this as it completes each data block. It keeps the block number,
        // the record count and the first record's leading keyLength bytes, the one key per block
        // the .PX holds.
        table_.onBlock([this](uint32_t block, const uint8_t* first, unsigned records) {
            primaryBlocks_.push_back({uint16_t(block), uint16_t(records),
                                      std::vector<uint8_t>(first, first + primary_.keyLength)});
            for (auto& secondary : secondaries_) secondary->addBlock(block, first, records);
        });
    }
    // The table goes to a staged name, so the original stays untouched until commit.
    return table_.createLike(swap_.stage(family_.table), rawHeader_);
}

bool FamilyRewrite::append(const uint8_t* record) { return table_.append(record); }

bool FamilyRewrite::stageValidityLink() {
    const auto val = ReadValidityFile(family_.validity);
    // Nothing is needed without a .VAL, or when its link already equals changeCount2.
    if (!val || val->link == header_.changeCount2) return true;
    const std::string staged = swap_.stage(family_.validity);
    FileWriter out;
    // The .VAL is copied whole to its staged name, then only its byte at offset 0 is overwritten
    // from changeCount2.
    return CopyWholeFile(family_.validity, staged) && out.open(staged) && out.writeAt(0, &header_.changeCount2, 1) &&
           out.close();
}

std::string FamilyRewrite::backupPathOf(const std::string& file, const std::string& backup) const {
    // The table's backup is the backup path itself; each other file gets the backup's base name
    // with its own extension.
    return file == family_.table ? backup : base::WithoutExtension(backup) + base::ExtensionOf(file);
}

FamilySwap::Result FamilyRewrite::commit(const std::string& backup) {
    using Result = FamilySwap::Result;
    // Every staged file is written before anything is swapped. A failure here leaves the originals
    // untouched, and swap_'s destructor removes what was staged.
    if (!table_.finish()) return Result::Failed;
    if (keyed_ && !WritePrimaryIndex(swap_.stage(primaryPath_), primary_, primaryBlocks_)) return Result::Failed;
    for (auto& secondary : secondaries_)
        if (!secondary->write(swap_)) return Result::Failed;
    if (!family_.validity.empty() && !stageValidityLink()) return Result::Failed;
    if (backup.empty()) return swap_.commit();

    std::vector<std::string> copies;  // of the files that stay as they are
    const auto removeCopies = [&] {
        for (const std::string& copy : copies) RemoveFile(copy);
    };
    // Files that are not replaced are copied first. If a copy fails, the copies made so far are
    // removed and nothing has changed.
    for (const std::string& file : family_.files()) {
        if (swap_.staged(file)) continue;
        copies.push_back(backupPathOf(file, backup));
        if (!CopyWholeFile(file, copies.back())) return removeCopies(), Result::NotKept;
    }
    // Replaced files go to their backup names inside the swap. If the swap fails, the copies made
    // above are removed too, because the swap's rollback covers only its own steps.
    const Result result = swap_.commit([&](const std::string& target) { return backupPathOf(target, backup); });
    if (result != Result::Done) removeCopies();
    return result;
}

}  // namespace engine::paradox
