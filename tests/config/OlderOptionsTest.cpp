/*
 * Builds option streams in the byte layouts of older data versions and checks how
 * TFaultraModuleOptions::LoadFromStream maps each one onto today's fields. OldStream writes the
 * fields with ByteWriter and scrambles strings as the loader expects. Cases pairs a version with
 * its bytes and a check, and the test sets the global stream version before each load and restores
 * it afterwards. Fresh options are used for every case, so fields a layout lacks must keep their
 * defaults.
 */
#include <gtest/gtest.h>

#include "crash/config/ModuleOptions.h"
#include "crash/config/OptionsStream.h"

using namespace faultra;

namespace {

// Writes data the way older runtimes stored it, field by field.
class OldStream {
public:
    // Each writer forwards to ByteWriter at the same width and returns *this through the comma
    // operator, so calls chain.
    OldStream& u8(uint8_t v) { return w_.U8(v), *this; }
    OldStream& u16(uint16_t v) { return w_.U16(v), *this; }
    OldStream& u32(uint32_t v) { return w_.U32(v), *this; }
    // A string is a 32-bit length followed by its bytes, each XORed with StringScrambleByte.
    // Taking v by value keeps the caller's text unscrambled.
    OldStream& str(std::string v) {
        w_.U32(static_cast<uint32_t>(v.size()));
        for (char& c : v) c = static_cast<char>(c ^ StringScrambleByte);
        return w_.Bytes(v), *this;
    }
    // Enough numbered strings for any text layout: "s0", "s1", ...
    OldStream& numberedStrings(int count) {
        // Counting from s0 lets a check see which stored string landed at which text index.
        for (int i = 0; i < count; ++i) str("s" + std::to_string(i));
        return *this;
    }
    const std::string& data() const { return w_.Data(); }

private:
    ByteWriter w_;
};

// Report items with every stored bit clear: only the items added later are on.
constexpr uint64_t Items(std::initializer_list<std::pair<int, int>> runs) {
    uint64_t items = 0;
    for (auto [first, last] : runs)
        for (int bit = first; bit <= last; ++bit) items |= uint64_t{1} << bit;
    return items;
}
// The two sets differ: bits 4, 30-32 and 41-46 appear only before 500, and bit 40 only from 500.
constexpr uint64_t AddedBefore500 = Items({{4, 5}, {9, 9}, {12, 15}, {22, 25}, {30, 35}, {41, 47}});
constexpr uint64_t AddedFrom500 = Items({{5, 5}, {9, 9}, {12, 15}, {22, 25}, {33, 35}, {40, 40}, {47, 47}});

// version is set globally before data is loaded, and check then inspects the result.
struct OldCase {
    int version;
    std::string data;
    std::function<void(const TFaultraModuleOptions&)> check;
};

std::vector<OldCase> Cases() {
    std::vector<OldCase> cases;
    // 400: no SaveLog, tab or freeze fields; the dialog byte is inverted.
    cases.push_back({400,
                     OldStream()
                         .u8(1).u8(0).u8(0x21).u8(1).u8(1)  // spare, filters, log flags, dialog (inverted), body
                         .u8(0)                             // terminate button: none
                         .u32(12).u32(4).str("rcpt").str("subj").u8(1)
                         .u32(0).u8(0xEE).str("C:\\log")     // items, skipped byte, location
                         .u32(1).str("EFoo").str("Mensagem").str("body")
                         .numberedStrings(200)
                         .data(),
                     [](const TFaultraModuleOptions& o) {
                         EXPECT_TRUE(o.SpareFlag());
                         EXPECT_FALSE(o.ApplyFilters());
                         // The inverted stored byte 1 loads as dialog kind 0.
                         EXPECT_EQ(o.DialogKind(), 0);
                         // SaveLog has no field in this layout, yet loads as true.
                         EXPECT_TRUE(o.SaveLog());
                         EXPECT_EQ(o.TerminateButtonAction(), 0);
                         EXPECT_EQ(o.LogCapacity(), 12u);
                         EXPECT_EQ(o.MailDelivery(), 1);  // no SMTP server: the mail program
                         EXPECT_EQ(o.ReportItems(), AddedBefore500);
                         EXPECT_EQ(o.LogLocation(), "C:\\log");
                         EXPECT_EQ(o.CallStackFlags(), 0x1F);
                         ASSERT_EQ(o.Filters().Count(), 1);
                         // This layout stores only the class name and message of a filter, and the
                         // loader fills the remaining fields as 2, 2, 0, 0.
                         EXPECT_EQ(o.Filters().Items(0), (TFaultraExceptionFilter{true, "EFoo", "Mensagem", 2, 2, 0, 0}));
                         EXPECT_EQ(o.MailBody(), "body");
                         // Stored strings fill text indexes in order, skipping indexes the layout
                         // lacks: index 0 takes s0, index 2 keeps its default, and index 3 takes
                         // s2.
                         EXPECT_EQ(o.RawText(0), "s0");
                         EXPECT_EQ(o.RawText(2), "Error.");
                         EXPECT_EQ(o.RawText(3), "s2");
                         EXPECT_EQ(o.RawText(9), "Modules");
                         EXPECT_EQ(o.RawText(17), "s8");  // 2, 9-16 but 15/16 and 11-14 missing
                         EXPECT_EQ(o.RawText(19), "&Restart") << "not yet stored";
                         EXPECT_EQ(o.RawText(67), "s25");
                         EXPECT_EQ(o.RawText(69), "s27") << "a dropped string precedes index 68";
                         // No language is stored, so the default stays.
                         EXPECT_EQ(o.TextsLanguage(), "English");
                     }});
    // 420: freeze fields in milliseconds, SMTP server without port or login.
    cases.push_back({420,
                     OldStream()
                         .u8(0).u8(1).u8(0x30).u8(0).u8(0)  // dialog byte 0, inverted: dialog stays
                         .u8(0).u8(3)                       // SaveLog, tab 3 (becomes 5)
                         .u8(1)                             // own look
                         .u8(1).u32(5000).str("Congelado").str("smtp.local")
                         .u8(1)                             // terminate button kept
                         .u32(32).u32(3).str("").str("").u8(1)
                         .u32(0xFFFFFFFF).u8(0).str("")
                         .u32(0).str("")
                         .numberedStrings(200)
                         .data(),
                     [](const TFaultraModuleOptions& o) {
                         // Stored dialog byte 0, read inverted, yields kind 2.
                         EXPECT_EQ(o.DialogKind(), 2);
                         EXPECT_FALSE(o.SaveLog());
                         EXPECT_EQ(o.FirstDialogTab(), 5);
                         EXPECT_TRUE(HasBit(o.DialogFlags(), OwnLook));
                         EXPECT_TRUE(o.FreezeDetection());
                         // The stored 5000 milliseconds load as 5 seconds.
                         EXPECT_EQ(o.FreezeTimeoutSecs(), 5u);
                         EXPECT_EQ(o.SmtpServer(), "smtp.local");
                         // This layout has no port field, so the port is 25.
                         EXPECT_EQ(o.SmtpServerPort(), 25);
                         // In this layout a stored terminate byte of 1 loads as action 2.
                         EXPECT_EQ(o.TerminateButtonAction(), 2);
                         EXPECT_EQ(o.MailDelivery(), 2);  // SMTP server set
                         // A full 32-bit item word turns on all 48 bits. Adding AddedBefore500 to
                         // the stored bits alone would leave bits 36-40 clear.
                         EXPECT_EQ(o.ReportItems(), 0xFFFFFFFFFFFFull);
                         EXPECT_EQ(o.RawText(20), "s10");
                         EXPECT_EQ(o.RawText(19), "&Restart");
                         // The freeze message stored in the freeze block becomes text 156.
                         EXPECT_EQ(o.RawText(156), "Congelado");
                     }});
    // 450: send flags as three bytes, full SMTP block, four item bytes.
    cases.push_back({450,
                     OldStream()
                         .u8(0).u8(1).u8(0x30).u8(1).u8(0)  // dialog shown, body off
                         .u8(1).u8(0).u8(0)                 // whole log on, screenshot off, progress off
                         .u8(1).u8(1).u8(0)                 // SaveLog, tab, own look off
                         .u8(0).u32(30).str("").str("de@x").str("smtp").u16(587).str("u").str("p").u8(1)
                         .u8(1)
                         .u32(32).u32(3).str("").str("").u8(3)
                         .u32(0).str("C:\\l")
                         .u32(0).str("")
                         .numberedStrings(200)
                         .data(),
                     [](const TFaultraModuleOptions& o) {
                         // Besides the bit from the whole-log byte, AttachLastHtmlPage is expected
                         // on even though no byte stores it.
                         EXPECT_EQ(o.SendFlags(), (1 << SendWholeLog) | (1 << AttachLastHtmlPage));
                         EXPECT_FALSE(HasBit(o.DialogFlags(), OwnLook));
                         EXPECT_EQ(o.FreezeTimeoutSecs(), 30u);
                         EXPECT_EQ(o.SenderAddress(), "de@x");
                         EXPECT_EQ(o.SmtpServerPort(), 587);
                         EXPECT_EQ(o.SmtpLoginPassword(), "p");
                         EXPECT_EQ(o.TerminateButtonAction(), 1);
                         // Here the stored 3 is kept as is, although an SMTP server is set, unlike
                         // 420 where the server decides.
                         EXPECT_EQ(o.MailDelivery(), 3);
                         EXPECT_EQ(o.ReportItems(), AddedBefore500);
                         EXPECT_EQ(o.LogLocation(), "C:\\l");
                         // The freeze message is stored empty, so text 156 keeps its default.
                         EXPECT_EQ(o.RawText(156), "The application seems to be frozen.");
                     }});
    // 500 and 5000: web block with one-byte dialog and behaviour flags.
    for (int version : {500, 5000}) {
        // Both versions share one layout and one set of expectations.
        cases.push_back({version,
                         OldStream()
                             .u8(0).u8(1).u8(0x30).u8(0)
                             .u8(1).u8(2)
                             .u8(0).u32(60).str("").str("").str("").u16(25).str("").str("").u8(2)
                             .u8(1)
                             .u32(32).u32(3).str("").str("").u8(0)
                             .u32(0).u8(0).str("")
                             .u8(2).str("https://x").str("").str("").u32(443).str("")
                             .u16(0x0211).u8(0x83).u32(0).str("").str("<html/>").u8(0x01).u8(0xC8)
                             .u8(1).u32(10).u32(1)
                             .u32(1).str("EBar").str("")
                             .str("")
                             .numberedStrings(200)
                             .data(),
                         [](const TFaultraModuleOptions& o) {
                             EXPECT_EQ(o.WebDelivery(), 2);
                             EXPECT_EQ(o.WebServerPort(), 443u);
                             EXPECT_EQ(o.SendFlags(), 0x0011) << "bit 9 cleared";
                             EXPECT_EQ(o.DialogFlags(), 0x0083);
                             EXPECT_EQ(o.BehaviourFlags(), 0x00C8);
                             EXPECT_EQ(o.CallStackFlags(), 0x11);
                             EXPECT_EQ(o.LeakFlags(), 0x1E);
                             EXPECT_EQ(o.RepeatAction(), 1);
                             // The stored items are 0, so only the bits of AddedFrom500 are on.
                             EXPECT_EQ(o.ReportItems(), AddedFrom500);
                             EXPECT_EQ(o.HtmlTemplate(), "<html/>");
                             // In this layout a filter loads with 2, 0, 0, 0 after its class and
                             // message, not the 2, 2 of 400.
                             EXPECT_EQ(o.Filters().Items(0), (TFaultraExceptionFilter{true, "EBar", "", 2, 0, 0, 0}));
                             EXPECT_EQ(o.RawText(17), "&OK");
                             EXPECT_EQ(o.RawText(41), "Parameters");
                             EXPECT_EQ(o.RawText(25), "s17");
                             EXPECT_EQ(o.RawText(67), "s36");
                             // Index 67 takes s36 and index 68 takes s38, so one stored string is
                             // skipped between them.
                             EXPECT_EQ(o.RawText(68), "s38");
                             EXPECT_EQ(o.RawText(110), "s74");
                             EXPECT_EQ(o.RawText(156), "The application seems to be frozen.");
                         }});
    }
    return cases;
}

// Each case loads into fresh options. The version is restored to CurrentDataVersion right after
// loading, so later loads and saves use the current layout.
TEST(OlderOptions, EachVersionLoadsByItsRules) {
    for (const OldCase& c : Cases()) {
        // Failures are tagged with the version of the case.
        SCOPED_TRACE(c.version);
        TFaultraModuleOptions options("");
        SetOptionsStreamVersion(c.version);
        ByteReader stream(c.data);
        options.LoadFromStream(stream);
        SetOptionsStreamVersion(CurrentDataVersion);
        c.check(options);
    }
}

}  // namespace
