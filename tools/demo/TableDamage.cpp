/*
 * Damages a table file, or its .PX index, in the one way a Damage value names. Index damages touch
 * the index alone, removing it or bumping its link byte. Every other kind reads the whole table
 * into memory, finds block and record offsets from the header through Layout, edits bytes and
 * writes the file back over itself; Layout takes block n to be the nth in the file. Require turns
 * a file too small for the damage into a logic_error.
 */
#include "tools/demo/TableDamage.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "engine/paradox/Bytes.h"
#include "engine/paradox/HeaderLayout.h"

namespace demo {

namespace {

using Bytes = std::vector<uint8_t>;
using engine::paradox::ReadLE16;
using engine::paradox::WriteLE16;
using namespace engine::paradox::headerpos;

Bytes Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const Bytes& bytes) {
    // trunc lets a shortened buffer shorten the file; the check after the write catches a failed
    // open as well as a failed write.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string IndexPath(const std::string& tablePath) { return tablePath.substr(0, tablePath.find_last_of('.')) + ".PX"; }

// Where things are in a table file written by the table writer: blocks
// chained 1..n in file order.
struct Layout {
    // The block size is kept as a code in kilobytes: 2 means 2048 bytes.
    explicit Layout(const Bytes& b)
        : recordSize(ReadLE16(&b[kRecordSize])), headerSize(ReadLE16(&b[kHeaderSize])),
          blockSize(b[kBlockSizeCode] * 1024u), blocks(ReadLE16(&b[kUsedBlocks])) {}
    size_t block(unsigned n) const { return headerSize + size_t(n - 1) * blockSize; }
    // Records start after a 6-byte block header and are counted from 0.
    size_t record(unsigned block, unsigned i) const { return this->block(block) + 6 + size_t(i) * recordSize; }
    unsigned recordSize, headerSize, blockSize, blocks;
};

void Require(bool condition, Damage damage, const std::string& tablePath) {
    if (!condition) throw std::logic_error(tablePath + " is too small for damage " + std::to_string(int(damage)));
}

}  // namespace

void ApplyDamage(Damage damage, const std::string& tablePath) {
    if (damage == Damage::None) return;
    if (damage == Damage::StaleIndex || damage == Damage::MissingIndex) {
        const std::string index = IndexPath(tablePath);
        if (damage == Damage::MissingIndex) {
            // remove returns false when there was no index, which Require reports.
            Require(std::filesystem::remove(index), damage, tablePath);
            return;
        }
        Bytes px = Read(index);
        px[kIndexLink] += 1;  // the link byte no longer matches the table's change count
        Write(index, px);
        return;
    }
    Bytes b = Read(tablePath);
    const Layout at(b);
    switch (damage) {
    case Damage::LeftOpen: b[kModifiedFlags1] = 1; break;
    case Damage::RecordCountOff: engine::paradox::WriteLE32(&b[kNumRecords], engine::paradox::ReadLE32(&b[kNumRecords]) + 1); break;
    case Damage::KeysOutOfOrder:
    case Damage::DuplicateKey: {
        Require(ReadLE16(&b[at.block(1) + 4]) >= 2 * at.recordSize, damage, tablePath);  // three records or more
        uint8_t* second = &b[at.record(1, 1)];
        uint8_t* third = &b[at.record(1, 2)];
        if (damage == Damage::KeysOutOfOrder) std::swap_ranges(second, second + at.recordSize, third);
        else std::copy_n(second, at.recordSize, third);
        break;
    }
    case Damage::CyclicChain:
        Require(at.blocks >= 4, damage, tablePath);
        // The next-to-last block links back to block 2: with four blocks the chain runs 1, 2, 3,
        // 2, … and never reaches 4.
        WriteLE16(&b[at.block(at.blocks - 1)], 2);
        break;
    case Damage::ChainLeavesFile:
        Require(at.blocks >= 2, damage, tablePath);
        // Block 1's link points 40 past the last block: with 5 blocks, to block 45.
        WriteLE16(&b[at.block(1)], uint16_t(at.blocks + 40));
        break;
    case Damage::CutShort:
        Require(ReadLE16(&b[at.block(at.blocks) + 4]) >= at.recordSize, damage, tablePath);  // two records or more
        // Keeps the last block's first record and half of its second.
        b.resize(at.record(at.blocks, 1) + at.recordSize / 2);
        break;
    case Damage::HeaderOnly: b.resize(at.headerSize / 2); break;
    default: break;
    }
    Write(tablePath, b);
}

}  // namespace demo
