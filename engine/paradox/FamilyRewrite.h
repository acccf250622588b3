#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/paradox/Family.h"
#include "engine/paradox/FamilySwap.h"
#include "engine/paradox/PrimaryIndexWriter.h"
#include "engine/paradox/SecondaryIndexWriter.h"
#include "engine/paradox/TableHeader.h"
#include "engine/paradox/TableWriter.h"

namespace engine::paradox {

// The raw bytes of a file's header, as ReadHeader described it.
std::vector<uint8_t> ReadRawHeader(FileReader& file, const TableHeader& header);

// How to write the index over the key of `keyed` (a table, or the .X of a
// secondary index); `oldHeader`, when not empty, is the index header to keep.
// The link byte is left to the caller.
PrimaryIndexLayout IndexLayoutOf(const TableHeader& keyed, uint8_t fileType, std::vector<uint8_t> oldHeader);

// Writes a table anew from records handed over in their final order, with the
// family files derived from it (.PX, maintained secondary indexes, a .VAL link
// that matches), and puts them in place together. The caller must have closed its own readers of the
// family before commit(), so that the files can be replaced.
class FamilyRewrite {
public:
    FamilyRewrite(const TableHeader& header, std::vector<uint8_t> rawHeader, const Family& family);

    bool begin();
    bool append(const uint8_t* record);
    // Puts the new files in place together. With a `backup` (a table path),
    // the family as it was is kept under the backup's base name, each file
    // with its extension: a file replaced moves there (is copied when it
    // cannot move), the others are copied. NotKept: the backup could not be
    // made, and nothing changed.
    FamilySwap::Result commit(const std::string& backup = {});

private:
    std::string siblingPath(const char* extension) const;
    std::string backupPathOf(const std::string& file, const std::string& backup) const;
    bool stageValidityLink();

    const TableHeader& header_;
    std::vector<uint8_t> rawHeader_;
    const Family& family_;
    FamilySwap swap_;
    TableWriter table_;
    bool keyed_ = false;
    PrimaryIndexLayout primary_;
    std::vector<BlockKey> primaryBlocks_;
    std::vector<std::unique_ptr<SecondaryIndexWriter>> secondaries_;
    std::string primaryPath_;
};

}  // namespace engine::paradox
