#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/paradox/Family.h"
#include "engine/paradox/FamilySwap.h"
#include "engine/paradox/TableHeader.h"

namespace engine::paradox {

// Regenerates a maintained secondary index (.Xnn/.XGn and its .Ynn/.YGn) of a
// keyed table from the table's new blocks. Its entries are the indexed
// fields, the primary key and the data block number, in the order of the
// indexed fields then the key; the .Y indexes the .X as a .PX does a table.
// Indexes of other layouts are left to be brought up to date when used.
class SecondaryIndexWriter {
public:
    // Empty when the index is not one of the layouts described above.
    static std::unique_ptr<SecondaryIndexWriter> For(const Family::Secondary& files, const TableHeader& table);

    void addBlock(uint32_t block, const uint8_t* records, unsigned count);
    // Writes both files under staged names of the swap.
    bool write(FamilySwap& swap);

private:
    struct Source {
        unsigned offset;
        unsigned width;
    };
    SecondaryIndexWriter(const Family::Secondary& files, TableHeader x, std::vector<uint8_t> rawX,
                         std::vector<uint8_t> rawY, std::vector<Source> sources, const TableHeader& table);
    std::string yPath() const;

    Family::Secondary files_;
    TableHeader x_;
    std::vector<uint8_t> rawX_, rawY_;
    std::vector<Source> sources_;
    unsigned tableRecordSize_;
    uint8_t tableLink_;  // the link byte a current .X carries
    std::vector<uint8_t> entries_;
};

}  // namespace engine::paradox
