// Copies of real tables, each with one kind of damage, must give the level
// and the finding that damage deserves.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "TableFiles.h"
#include "TableRecords.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/FieldType.h"
#include "engine/paradox/Verifier.h"

namespace {

using engine::paradox::ReadLE16;
using engine::paradox::WriteLE16;
using Bytes = std::vector<uint8_t>;

// ORDERS: keyed (Alpha key, "ascii" order), 224 records in 8 chained 2 KiB
// blocks of 27/28 records of 71 bytes, one-level .PX.
constexpr size_t kHeader = 0x800, kBlock = 0x800, kRecord = 71;
// Blocks are numbered from 1 and follow the 0x800-byte header, so block 3 starts at 0x800 + 2 *
// 0x800 = 0x1800.
size_t BlockAt(int n) { return kHeader + size_t(n - 1) * kBlock; }
// Records begin 6 bytes into their block, after the three 16-bit words that the damages below edit
// at offsets 0, 2 and 4. For example, RecordAt(1, 2) = 0x800 + 6 + 2 * 71 = 0x894.
size_t RecordAt(int block, int i) { return BlockAt(block) + 6 + size_t(i) * kRecord; }

// The shorts after the key of the .PX's first entry: block, count, 0.
size_t FirstIndexEntry(const Bytes& px) { return kHeader + 6 + (ReadLE16(&px[0]) - 6u); }

// One case: copy a fixture family, change or delete one member, then expect the overall level and
// a fragment of one finding's text.
struct Damage {
    const char* name;
    const char* table;     // fixture, copied with its family
    const char* file;      // the family member to damage
    std::function<void(Bytes&)> apply;  // empty: delete the file
    int level;
    const char* finding;   // part of one finding's description
};

// Joins every kept finding as a "[level] text" line. The result is both the text searched for the
// expected fragment and the message shown on failure.
std::string Describe(const engine::paradox::Findings& findings) {
    std::string all;
    for (const auto& f : findings.kept()) all += "[" + std::to_string(f.level) + "] " + f.text + "\n";
    return all;
}

class DamagedTable : public testing::TestWithParam<Damage> {};

TEST_P(DamagedTable, GivesItsLevelAndFinding) {
    const Damage& damage = GetParam();
    testsupport::ScratchFolder folder;
    folder.copyFamily(damage.table);
    testsupport::Damage(folder.file(damage.file), damage.apply);
    // The table's name is the fixture path after its first '/', so "joins/C.DB" gives C.DB inside
    // the scratch folder, even when the damaged file is C.X02.
    const std::string table = folder.file(std::string(damage.table).substr(std::string(damage.table).find('/') + 1));
    // The bytes are read after the damage, so the last check proves that verifying alone left the
    // table as it was.
    const Bytes before = testsupport::ReadBytes(table);

    engine::paradox::Findings findings;
    // Even a file that is not a table must end with Done. The damage shows only through the level
    // and the findings.
    ASSERT_EQ(engine::paradox::VerifyTable(table, nullptr, findings), engine::paradox::VerifyOutcome::Done);
    EXPECT_EQ(findings.level(), damage.level) << Describe(findings);
    EXPECT_NE(Describe(findings).find(damage.finding), std::string::npos) << Describe(findings);
    EXPECT_EQ(testsupport::ReadBytes(table), before) << "verification wrote to the table";
}

// Expected levels: 1 for header flags, chain, key, index and companion-file problems; 2 for lost
// or looping chain links and truncation; 3 for bad field definitions; 4 for files that cannot be
// read as tables. For RecordCount, adding 1 at 0x06 turns the count 224 into the 225 quoted in the
// finding.
const Damage kDamages[] = {
    {"RecordCount", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { b[0x06] += 1; }, 1, "cabeçalho indica 225"},
    {"ModifiedFlag", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { b[0x14] = 1; }, 1, "alterada"},
    {"LastBlock", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { WriteLE16(&b[0x10], 7); }, 1, "último bloco"},
    {"BadPrevious", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { WriteLE16(&b[BlockAt(3) + 2], 7); }, 1,
     "bloco anterior é 7"},
    {"OrphanBlock", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { WriteLE16(&b[BlockAt(7)], 0); }, 1,
     "1 blocos fora da cadeia"},
    {"FreeListInChain", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { WriteLE16(&b[0x4D], 4); }, 1,
     "livre também está na cadeia"},
    {"CyclicChain", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { WriteLE16(&b[BlockAt(5)], 2); }, 2, "cíclica"},
    {"NextOutOfRange", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { WriteLE16(&b[BlockAt(2)], 500); }, 2,
     "fora do arquivo"},
    {"BadAddDataSize", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { WriteLE16(&b[BlockAt(2) + 4], 5); }, 2,
     "tamanho de dados do bloco"},
    {"Truncated", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { b.resize(RecordAt(8, 3)); }, 2, "truncado"},
    {"UnknownFieldType", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { b[0x78 + 2] = 0x30; }, 3, "tipo desconhecido"},
    {"RecordSize", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { b[0x00] += 1; }, 3, "tamanho de registro"},
    {"HeaderOverrun", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { WriteLE16(&b[0x21], 250); }, 3, "campo"},
    {"KeyCountAboveFields", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { WriteLE16(&b[0x23], 12); }, 3, "campos-chave"},
    {"DuplicateKey", "db/ORDERS.DB", "ORDERS.DB",
     [](Bytes& b) { std::copy_n(&b[RecordAt(1, 1)], 5, &b[RecordAt(1, 2)]); }, 1, "duplicada"},
    {"UnsortedKeys", "db/ORDERS.DB", "ORDERS.DB",
     [](Bytes& b) {
         // Swaps records 1 and 2 of block 1 through a saved copy of record 1. Every key stays
         // present once, but the two are now out of order.
         Bytes second(&b[RecordAt(1, 1)], &b[RecordAt(1, 2)]);
         std::copy_n(&b[RecordAt(1, 2)], kRecord, &b[RecordAt(1, 1)]);
         std::copy(second.begin(), second.end(), &b[RecordAt(1, 2)]);
     },
     1, "fora de ordem"},
    {"BlankKey", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { std::fill_n(&b[RecordAt(2, 4)], 5, 0); }, 1, "em branco"},
    {"BadLogicalValue", "fields/logical.db", "logical.db", [](Bytes& b) { b[RecordAt(1, 0)] = 0x85; }, 1,
     "lógico inválido"},
    {"StaleIndexLink", "db/ORDERS.DB", "ORDERS.PX", [](Bytes& b) { b[0x2C] += 1; }, 1, "desatualizado"},
    {"IndexCountWrong", "db/ORDERS.DB", "ORDERS.PX", [](Bytes& b) { b[FirstIndexEntry(b) + 3] += 1; }, 1,
     "contagem de registros"},
    {"IndexPointsElsewhere", "db/ORDERS.DB", "ORDERS.PX", [](Bytes& b) { b[FirstIndexEntry(b) + 1] = 3; }, 1,
     "outro bloco"},
    {"MissingIndex", "db/ORDERS.DB", "ORDERS.PX", nullptr, 1, "sem arquivo de índice primário"},
    {"ValidityLink", "db/AREACODE.DB", "AREACODE.VAL", [](Bytes& b) { b[0] += 1; }, 1, ".VAL escrito"},
    {"SecondaryLink", "joins/C.DB", "C.X02", [](Bytes& b) { b[0x2F] += 1; }, 1, "C.X02: índice desatualizado"},
    {"MissingBlobFile", "db/CUSTOMER.DB", "CUSTOMER.MB", nullptr, 1, ".MB"},
    {"SecondaryWithoutY", "joins/C.DB", "C.Y02", nullptr, 1, "falta o arquivo"},
    {"NotATable", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { std::fill(b.begin(), b.end(), 'x'); }, 4,
     "não é uma tabela"},
    {"ShorterThanHeader", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { b.resize(0x40); }, 4, "curto"},
    {"HeaderCutShort", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { b.resize(0x500); }, 4, "mais curto"},
    {"UnknownVersion", "db/ORDERS.DB", "ORDERS.DB", [](Bytes& b) { b[0x39] = 0x20; }, 4, "versão"},
};

// Each case's name field becomes its test name, so a failure reads as
// Kinds/DamagedTable.GivesItsLevelAndFinding/CyclicChain. This means the names must stay unique.
INSTANTIATE_TEST_SUITE_P(Kinds, DamagedTable, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// Keys alike in their first eight bytes: order and repeats are judged on the
// bytes after them.
TEST(DamagedTableKeys, KeysAlikeInTheirFirstEightBytesAreJudgedWhole) {
    struct Case {
        std::vector<const char*> keys;
        const char* finding;  // empty: level 0
    };
    // The keys differ only from byte 9 on, so a comparison limited to the first eight bytes would
    // call all three equal.
    const Case cases[] = {
        {{"ABCDEFGH0001", "ABCDEFGH0002", "ABCDEFGH0003"}, ""},
        {{"ABCDEFGH0001", "ABCDEFGH0002", "ABCDEFGH0002"}, "duplicada"},
        {{"ABCDEFGH0001", "ABCDEFGH0003", "ABCDEFGH0002"}, "fora de ordem"},
    };
    engine::paradox::NewTable table;
    table.columns = {{engine::paradox::kAlpha, 12, "Codigo"}, {engine::paradox::kAlpha, 8, "Nome"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.finding);
        testsupport::ScratchFolder folder;
        testsupport::WriteTable(folder.file("CODIGOS.DB"), table, 1, c.keys.size(),
                                [&](size_t i, uint8_t* record) { std::memcpy(record, c.keys[i], 12); });
        engine::paradox::Findings findings;
        ASSERT_EQ(engine::paradox::VerifyTable(folder.file("CODIGOS.DB"), nullptr, findings),
                  engine::paradox::VerifyOutcome::Done);
        // An empty finding means the case expects a table with no findings at all.
        if (!*c.finding) {
            EXPECT_EQ(findings.level(), 0) << Describe(findings);
            continue;
        }
        EXPECT_EQ(findings.level(), 1);
        EXPECT_NE(Describe(findings).find(c.finding), std::string::npos) << Describe(findings);
    }
}

// Whatever the bytes say, the walks end with a level: every cut of the file,
// and runs of random bytes written over the table and its index.
TEST(DamagedTableAnywhere, EveryCutAndScribbleEndsWithALevel) {
    testsupport::ScratchFolder folder;
    folder.copyFamily("db/ORDERS.DB");
    const std::string table = folder.file("ORDERS.DB"), index = folder.file("ORDERS.PX");
    const Bytes tableBytes = testsupport::ReadBytes(table), indexBytes = testsupport::ReadBytes(index);
    auto verify = [&]() {
        engine::paradox::Findings findings;
        EXPECT_EQ(engine::paradox::VerifyTable(table, nullptr, findings), engine::paradox::VerifyOutcome::Done);
        EXPECT_GE(findings.level(), 0);
        EXPECT_LE(findings.level(), 4);
        return findings.level();
    };
    // Since 61 divides neither 0x800 nor 71, successive cuts land at shifting offsets inside the
    // header, the blocks and the records.
    for (size_t cut = 0; cut < tableBytes.size(); cut += 61) {
        testsupport::WriteBytes(table, Bytes(tableBytes.begin(), tableBytes.begin() + long(cut)));
        const int level = verify();
        // A file shorter than 0x78 bytes must be refused outright at level 4.
        if (cut < 0x78) EXPECT_EQ(level, 4) << cut;
        // Within a block, offsets below 6 + 28 * 71 = 1994 lie inside the records. For example,
        // cut 2074 = 0x800 + 26 drops every record of block 1, so the level must be at least 1.
        if (cut >= kHeader && cut % kBlock < 6 + 28 * kRecord) EXPECT_GE(level, 1) << cut;  // records are missing
    }
    uint32_t seed = 12345;
    // Same generator as the cipher test, reduced to a value below the bound.
    auto random = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    for (int round = 0; round < 400; ++round) {
        // Both files start each round from their pristine bytes, so the damage never builds up
        // from one round to the next.
        Bytes t = tableBytes, x = indexBytes;
        // Odd rounds scribble over the index and even rounds over the table.
        Bytes& target = round % 2 ? x : t;
        const uint32_t span = round % 3 == 0 ? 0x100 : uint32_t(target.size());  // header-heavy rounds
        // Between 1 and 6 random bytes are overwritten, each at a position below the span.
        for (uint32_t n = 1 + random(6); n > 0; --n) target[random(span)] = uint8_t(random(256));
        testsupport::WriteBytes(table, t);
        testsupport::WriteBytes(index, x);
        // Only the Done outcome and a level from 0 to 4 are checked; the findings themselves may
        // be anything.
        verify();
    }
}

}  // namespace
