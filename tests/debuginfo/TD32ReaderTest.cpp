/*
 * Tests the TD32 readers: the signature test on a block's two ends, the scanner's answers over the
 * sample program, which symbol records it keeps, how it follows chained directories, and how
 * stored routine names are cleaned. It also checks that any malformed structure makes the whole
 * block invalid. Blocks come from the sample, from TD32Writer, or from the sample with bytes
 * patched at positions that SampleLayout reads from the sample's own directory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crash/debuginfo/foreign/TD32Image.h"
#include "crash/debuginfo/foreign/TD32InfoScanner.h"
#include "ReaderAnswers.h"
#include "writers/ByteWriter.h"
#include "writers/SampleProgram.h"
#include "writers/TD32Writer.h"

namespace faultra {
namespace {

using testsupport::TD32Writer;

// Wraps a vector's bytes in the view type the readers take.
ByteView View(const std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }

// Builds the start text, filler zero bytes, the end text, then a 32-bit distance; for example,
// Trailer("FB09", 8, "FB09", 20) is 4 + 8 + 4 + 4 = 20 bytes.
std::vector<uint8_t> Trailer(const std::string& start, size_t filler, const std::string& end, uint32_t distance) {
    testsupport::ByteWriter out;
    out.Text(start);
    out.Zeros(filler);
    out.Text(end);
    out.U32(distance);
    return out.bytes;
}

TEST(TD32Signature, NeedsMatchingSignaturesAtBothEnds) {
    const struct {
        const char* what;
        std::vector<uint8_t> block;
        bool passes;
    } cases[] = {
        {"FB09 block", Trailer("FB09", 8, "FB09", 20), true},
        {"FB0A block", Trailer("FB0A", 8, "FB0A", 20), true},
        {"mixed signatures", Trailer("FB0A", 8, "FB09", 20), true},
        {"distance to an inner signature", Trailer("xxxxFB09", 0, "FB09", 12), true},
        {"distance beyond the block", Trailer("FB09", 8, "FB09", 21), false},
        {"distance pointing at no signature", Trailer("FB09", 8, "FB09", 16), false},
        {"distance too short for a signature", Trailer("FB09", 8, "FB09", 3), false},
        {"unknown trailing signature", Trailer("FB09", 8, "FB08", 20), false},
        {"exactly 8 bytes", Trailer("", 0, "FB09", 8), false},
        {"empty", {}, false},
    };
    // The distance counts back from the block's end: 20 in the 20-byte block reaches offset 0, the
    // start signature, while 16 reaches offset 4, inside the zeros. In the inner case, 16 - 12
    // reaches the FB09 at offset 4. The 8-byte block fails even though its distance of 8 reaches
    // its own trailing signature.
    for (const auto& c : cases) EXPECT_EQ(PassesTD32SignatureTest(View(c.block)), c.passes) << c.what;
}

TEST(TD32Scanner, AnswersUnitRoutineLineAndFileAcrossTheSample) {
    auto block = testsupport::SampleTD32();
    TQXTD32InfoScanner scanner(View(block));
    ASSERT_TRUE(scanner.ValidData());
    // At 0x100 the unit is Main, so the Tools prefix is not stripped and the routine shows as
    // Tools.Sum. At 0x180 the Tools segment still holds the address, but no routine or line does.
    testsupport::ExpectReaderAnswers(scanner, {
        {0x000, "Main", "Start", 0, 10, 0, "Main.pas"},
        {0x015, "Main", "Start", 0x15, 11, 5, "Main.pas"},
        {0x040, "Main", "TForm1.Click", 0, 20, 0, "Main.pas"},
        // Past the last line record the address keeps that line.
        {0x0FF, "Main", "TForm1.Click", 0xBF, 21, 0xAF, "Main.pas"},
        // The end of a module segment still belongs to it; the first module wins.
        {0x100, "Main", "Tools.Sum", 0, 5, 0, "Tools.pas"},
        {0x17F, "Tools", "Sum", 0x7F, 7, 0x5F, "Tools.pas"},
        {0x180, "Tools", "", 0, 0, 0, ""},
        {0x181, "", "", 0, 0, 0, ""},
    });
}

TEST(TD32Scanner, KeepsTheKnownSymbolKindsAndSkipsOthers) {
    TD32Writer writer;
    uint32_t unit = writer.AddName("U");
    writer.modules = {{unit, {{0, 0x100}}}};
    uint32_t empty = writer.AddName("Empty");
    uint32_t local = writer.AddName("Local");
    writer.routines = {{0x10, 0, empty}, {0x10, 0x20, local, 0x0204}};
    testsupport::ByteWriter label;  // a label record: offset +4, name +12
    label.U16(16), label.U16(0x0209), label.U32(0x10), label.U32(0), label.U32(local), label.U16(0);
    testsupport::ByteWriter unknown;
    unknown.U16(6), unknown.U16(0x0400), unknown.U32(0);
    writer.otherSymbols = {unknown.bytes, label.bytes};
    auto block = writer.Build();
    TQXTD32InfoScanner scanner(View(block));
    ASSERT_TRUE(scanner.ValidData());
    // The two routines and the label make three; the record of unknown kind is not kept, and the
    // label stays last.
    ASSERT_EQ(scanner.Symbols().size(), 3u);
    EXPECT_EQ(scanner.Symbols()[2]->symbolType, 0x0209);
    // A routine of size 0 never matches; the local one does.
    uint32_t into = 0;
    EXPECT_EQ(scanner.RoutineName(0x10, into), "Local");
    // 0x30 is 0x10 + 0x20, the local routine's end, which lies outside it.
    EXPECT_EQ(scanner.RoutineName(0x30, into), "");
}

TEST(TD32Scanner, WalksChainedDirectoriesAndSkipsUnnamedFiles) {
    TD32Writer writer;
    // Spreads the directory over chained directories, which the scanner must follow to reach every
    // entry.
    writer.splitDirectory = true;
    uint32_t unit = writer.AddName("Chained");
    writer.modules = {{unit, {{0, 0x40}}}};
    writer.sourceModules = {{{0, {{{{0x0, 1}}, 0, 0x40}}}, {writer.AddName("kept.pas"), {{{{0x0, 3}}, 0, 0x40}}}}};
    auto block = writer.Build();
    TQXTD32InfoScanner scanner(View(block));
    ASSERT_TRUE(scanner.ValidData());
    EXPECT_EQ(scanner.UnitName(0x8), "Chained");
    EXPECT_EQ(scanner.SourceModules().size(), 1u);
    EXPECT_EQ(scanner.SourceFile(0x8), "kept.pas");
    uint32_t into = 0;
    EXPECT_EQ(scanner.LineNumber(0x8, into), 3u);
}

TEST(TD32Names, CleansMangledRoutineNames) {
    const struct {
        const char* stored;
        const char* unit;
        const char* shown;
    } cases[] = {
        {"@Unit1@TForm1@Button1Click$qqrp14System@TObject", "Unit1", "TForm1.Button1Click"},
        {"@Unit1@TForm1@Button1Click$qqrp14System@TObject", "UNIT1", "TForm1.Button1Click"},
        {"@Unit1@TForm1@Button1Click$qqrp14System@TObject", "Other", "Unit1.TForm1.Button1Click"},
        {"@System@@LStrClr$qqrr17System@AnsiString", "System", "@LStrClr"},
        {"@Unit1@Finish@$qqrv", "Unit1", "Finish"},
        {"@Unit1@Plain", "Unit1", "Plain"},
        // Only a whole unit name is removed.
        {"@Main@Run$qqrv", "Mai", "Main.Run"},
        {"PlainName", "Unit1", "PlainName"},
        {"@", "Unit1", ""},
    };
    // Unit names compare without regard to case (UNIT1 strips Unit1), a different unit keeps the
    // prefix, text from $ on is dropped, and a lone @ gives an empty name.
    for (const auto& c : cases) EXPECT_EQ(CleanTD32RoutineName(c.stored, c.unit), c.shown) << c.stored;
}

// Byte positions in the sample block: its directory lists the two modules,
// the two source modules, the symbols and the names, in this order.
struct SampleLayout {
    std::vector<uint8_t> block = testsupport::SampleTD32();
    // Reads a little-endian 32-bit value; the top byte is widened to uint32_t first so shifting it
    // by 24 cannot overflow a signed int.
    uint32_t U32(size_t at) const { return block[at] | block[at + 1] << 8 | block[at + 2] << 16 | uint32_t(block[at + 3]) << 24; }
    // The first directory's offset is stored at byte 4 of the block.
    uint32_t directory = U32(4);
    // Entries follow a 16-byte directory header and take 12 bytes each; the patches below treat +4
    // as a subsection's offset and +8 as its size.
    uint32_t Entry(size_t index) const { return directory + 16 + static_cast<uint32_t>(index) * 12; }
    // Six directory entries; index 5 is the names subsection.
    static constexpr size_t kEntries = 6, kNames = 5;
};

TEST(TD32Scanner, MalformedStructuresMakeTheWholeDataInvalid) {
    SampleLayout sample;
    // Each case patches its own fresh copy of the sample through ByteWriter's Put16 and Put32.
    auto variant = [&](auto change) {
        testsupport::ByteWriter copy{sample.block};
        change(copy);
        return copy.bytes;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> block;
    } cases[] = {
        {"entry size 16", variant([&](auto& b) { b.Put16(sample.directory + 2, 16); })},
        {"more entries than bytes", variant([&](auto& b) { b.Put32(sample.directory + 4, 0x10000000); })},
        {"first directory outside", variant([&](auto& b) { b.Put32(4, 0xFFFFFFF0); })},
        {"directory chained to itself", variant([&](auto& b) { b.Put32(sample.directory + 8, sample.directory); })},
        {"subsection beyond the block", variant([&](auto& b) { b.Put32(sample.Entry(0) + 8, 0x7FFFFFFF); })},
        {"subsection offset wrapping", variant([&](auto& b) {
             // Offset 0xFFFFFFFF plus size 2 wraps past 2^32, so the end comes out as 1.
             b.Put32(sample.Entry(0) + 4, 0xFFFFFFFF);
             b.Put32(sample.Entry(0) + 8, 2);
         })},
        // Together the entries claim more bytes than the block has.
        {"every entry on the names", variant([&](auto& b) {
             // All six entries get the names entry's 16-bit field, offset and size.
             for (size_t i = 0; i < SampleLayout::kEntries; ++i) {
                 b.Put16(sample.Entry(i), 0x130);
                 b.Put32(sample.Entry(i) + 4, sample.U32(sample.Entry(SampleLayout::kNames) + 4));
                 b.Put32(sample.Entry(i) + 8, sample.U32(sample.Entry(SampleLayout::kNames) + 8));
             }
         })},
        {"names count beyond the data",
         variant([&](auto& b) { b.Put32(sample.U32(sample.Entry(SampleLayout::kNames) + 4), 1000); })},
        {"symbol record longer than its subsection", variant([&](auto& b) {
             // Entry 4 is the symbols subsection; its 16-bit field at byte 4 becomes 0x7FFF.
             b.Put16(sample.U32(sample.Entry(4) + 4) + 4, 0x7FFF);
         })},
        {"routine record too short for its fields", variant([&](auto& b) {
             // The same field, set to 20 instead.
             b.Put16(sample.U32(sample.Entry(4) + 4) + 4, 20);
         })},
        {"line block beyond the source module", variant([&](auto& b) {
             // Entry 2 is the first source module, which holds at +4 the offset of its first file
             // record, counted from the subsection.
             uint32_t subsection = sample.U32(sample.Entry(2) + 4);
             uint32_t file = subsection + sample.U32(subsection + 4);
             // That record's value at +6 leads to a line block whose 16-bit field at +2 becomes
             // 0xFFFF.
             b.Put16(subsection + sample.U32(file + 6) + 2, 0xFFFF);
         })},
    };
    // Confirms the names case overclaims: six times the names subsection's size exceeds the block.
    ASSERT_GT(SampleLayout::kEntries * sample.U32(sample.Entry(SampleLayout::kNames) + 8), sample.block.size());
    for (const auto& c : cases) {
        TQXTD32InfoScanner scanner(View(c.block));
        // One bad structure voids everything: no unit and no symbols remain, even for parts left
        // intact.
        EXPECT_FALSE(scanner.ValidData()) << c.what;
        EXPECT_EQ(scanner.UnitName(0x10), "") << c.what;
        EXPECT_TRUE(scanner.Symbols().empty()) << c.what;
    }
}

}  // namespace
}  // namespace faultra
