// Values of the types that restrict their bytes, each alone in a table:
// verification names the ones the type does not allow and no other, at the
// edges of each range, and a rebuild sends exactly those to the problem table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TableFiles.h"
#include "TableRecords.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/FieldType.h"
#include "engine/paradox/Rebuild.h"
#include "engine/paradox/Verifier.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace engine::paradox;

// Record layout: Id (Long key) · Dia D · Hora T · Valor N · Preco $ · Quando @ · Ativo L · Saldo # (2 decimals).
constexpr size_t kAtId = 0, kAtDay = 4, kAtTime = 8, kAtNumber = 12, kAtMoney = 20, kAtStamp = 28, kAtFlag = 36,
                 kAtBcd = 37;

// Builds the description whose column widths give the kAt offsets: Id, Dia and Hora take 4 bytes
// each, Valor, Preco and Quando 8 each, and Ativo 1. So Saldo starts at 4+4+4+8+8+8+1 = 37. With
// keyFields = 1, Id alone is the key.
NewTable Columns() {
    NewTable table;
    table.columns = {{kLong, 4, "Id"},        {kDate, 4, "Dia"},         {kTime, 4, "Hora"},     {kNumber, 8, "Valor"},
                     {kCurrency, 8, "Preco"}, {kTimestamp, 8, "Quando"}, {kLogical, 1, "Ativo"}, {kBcd, 2, "Saldo"}};
    table.keyFields = 1;
    return table;
}

// Bytes laid down exactly as listed, for the eight-byte and one-byte types whose stored form is
// spelled out by hand in the cases.
Bytes Raw(std::initializer_list<uint8_t> bytes) { return Bytes(bytes); }
Bytes Stored(uint32_t value) {  // a 32-bit field's stored bytes, sign bit flipped
    Bytes b(4);
    // Goes through WriteRecordInt at width 4, the same call that stores the Id column.
    // uint32_t(-5) wraps, and the int32_t cast turns it back into -5.
    WriteRecordInt(b.data(), 4, int32_t(value));
    return b;
}

// One case: `bytes` are copied to offset `at` of the table's second record, and `allowed` says
// whether verification must accept them.
struct Value {
    const char* name;
    size_t at;
    Bytes bytes;
    bool allowed;
};

// Cases sit in pairs across each edge. LastDay and PastLastDay are one apart, and so are DayOne
// and DayZero. LastMillisecond is 86399999, one short of 86400000 = 24·60·60·1000, the NextDay
// case.
const Value kValues[] = {
    {"DayOne", kAtDay, Stored(1), true},
    {"LastDay", kAtDay, Stored(3652059), true},
    {"DayZero", kAtDay, Stored(0), false},
    {"PastLastDay", kAtDay, Stored(3652060), false},
    {"NegativeDay", kAtDay, Stored(uint32_t(-5)), false},
    {"Midnight", kAtTime, Stored(0), true},
    {"LastMillisecond", kAtTime, Stored(86399999), true},
    {"NextDay", kAtTime, Stored(86400000), false},
    {"NegativeTime", kAtTime, Stored(uint32_t(-1)), false},
    {"PositiveNumber", kAtNumber, Raw({0xBF, 0xF8, 0, 0, 0, 0, 0, 0}), true},                    // 1.5
    {"NegativeNumber", kAtNumber, Raw({0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), true},  // -2
    {"LargestNumber", kAtNumber, Raw({0xFF, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), true},
    {"MostNegativeNumber", kAtNumber, Raw({0x00, 0x10, 0, 0, 0, 0, 0, 0}), true},
    {"NegativeZero", kAtNumber, Raw({0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), true},
    {"Infinity", kAtNumber, Raw({0xFF, 0xF0, 0, 0, 0, 0, 0, 0}), false},
    {"NegativeInfinity", kAtNumber, Raw({0x00, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), false},
    {"NaN", kAtNumber, Raw({0xFF, 0xF8, 0, 0, 0, 0, 0, 1}), false},
    {"NegativeNaN", kAtNumber, Raw({0x00, 0x00, 0, 0, 0, 0, 0, 1}), false},
    {"InfiniteMoney", kAtMoney, Raw({0xFF, 0xF0, 0, 0, 0, 0, 0, 0}), false},
    {"Money", kAtMoney, Raw({0xC0, 0x59, 0, 0, 0, 0, 0, 0}), true},
    {"InfiniteTimestamp", kAtStamp, Raw({0xFF, 0xFF, 0, 0, 0, 0, 0, 0}), false},
    {"True", kAtFlag, Raw({0x81}), true},
    {"False", kAtFlag, Raw({0x80}), true},
    {"NotALogical", kAtFlag, Raw({0x01}), false},
    {"BcdWithItsDecimals", kAtBcd, Raw({0xC2, 0x00, 0x12}), true},
    {"BcdWithOtherDecimals", kAtBcd, Raw({0xC3, 0x00, 0x12}), false},
};

class RecordValue : public testing::TestWithParam<Value> {};

TEST_P(RecordValue, IsJudgedByItsType) {
    const Value& v = GetParam();
    testsupport::ScratchFolder folder, out;
    const std::string table = folder.file("VALORES.DB");
    // Blank values around it: blank is allowed for every type.
    testsupport::WriteTable(table, Columns(), 1, 3, [&](size_t i, uint8_t* record) {
        // Ids 1, 2, 3 rise with i, so the writing order is already key order.
        WriteRecordInt(record + kAtId, 4, int64_t(i + 1));
        // i == 1 is the second record written, which the verifier numbers 2.
        if (i == 1) std::copy(v.bytes.begin(), v.bytes.end(), record + v.at);
    });
    Findings findings;
    // Done only says that verification ran to its end; what it found is in `findings`.
    ASSERT_EQ(VerifyTable(table, nullptr, findings), VerifyOutcome::Done);
    if (v.allowed) {
        EXPECT_EQ(findings.level(), 0) << findings.kept().front().text;
    } else {
        // Exactly one finding: the bad value and nothing else, not even in the blank neighbours.
        ASSERT_EQ(findings.kept().size(), 1u);
        EXPECT_EQ(findings.kept()[0].record, 2u);
        // "valores" is the check that judges a value against its type.
        EXPECT_EQ(findings.kept()[0].check, "valores");
    }
    RebuildCounts counts;
    ASSERT_EQ(
        RebuildTable(table, {out.file("B.DB"), out.file("K.DB"), out.file("P.DB"), out.file("R.DB")}, nullptr, counts),
        RebuildOutcome::Done);
    // The rebuild must agree with the verifier: a rejected value moves its record to the problem
    // table (2 kept, 1 problem), and an allowed one keeps all 3.
    EXPECT_EQ(counts.problems, v.allowed ? 0u : 1u);
    EXPECT_EQ(counts.kept, v.allowed ? 3u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RecordValue, testing::ValuesIn(kValues),
                         [](const testing::TestParamInfo<Value>& info) { return std::string(info.param.name); });

}  // namespace
