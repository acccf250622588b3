/*
 * Tests TFaultraModuleOptions: documented defaults, stream round trips, string scrambling and
 * line-break trimming. It also covers how a load bypasses the capacity setter, all-or-nothing
 * loading of damaged data, Assign, publishing of changes, expansion of environment references in
 * texts, and files. Saved and LoadVersion wrap the stream calls so every load restores the global
 * stream version.
 */
#include <gtest/gtest.h>

#include <functional>

#include "crash/config/OptionsStream.h"
#include "tests/config/OptionsTestSupport.h"
#include "tests/support/Files.h"

using namespace faultra;

namespace {

// Serializes with the current layout and returns the bytes.
std::string Saved(const TFaultraModuleOptions& options) {
    ByteWriter stream;
    options.SaveToStream(stream);
    return stream.Data();
}

// The global version must be set before LoadFromStream and restored afterwards, or later tests
// would read with the wrong layout.
void LoadVersion(TFaultraModuleOptions& options, const std::string& data, int version) {
    SetOptionsStreamVersion(version);
    ByteReader stream(data);
    options.LoadFromStream(stream);
    SetOptionsStreamVersion(CurrentDataVersion);
}

TEST(Options, DefaultsMatchTheirDocumentedValues) {
    TFaultraModuleOptions options("");
    EXPECT_TRUE(options.HandlingEnabled());
    EXPECT_EQ(options.LogFlags(), 0x30);
    EXPECT_EQ(options.SendFlags(), 0x51);
    EXPECT_EQ(options.DialogFlags(), 0x18F);
    EXPECT_EQ(options.CallStackFlags(), 0x0F);
    EXPECT_EQ(options.BehaviourFlags(), 0x58);
    EXPECT_EQ(options.LeakFlags(), 0x1E);
    EXPECT_EQ(options.ReportItems(), 0xFFFFFFFFFFFFull);
    EXPECT_EQ(options.ProxyServerPort(), 8080);
    EXPECT_EQ(options.TextsLanguage(), "English");
    EXPECT_EQ(options.RawText(4),
              "An error has occurred during program execution.\r\n"
              "Please read the following information for further details.");
    EXPECT_EQ(options.RawText(60), "Privileges");
    EXPECT_EQ(options.RawText(59), "Company");
    EXPECT_EQ(options.RawText(144), "The message was sent successfully.");
    EXPECT_EQ(options.RawText(157), "Invalid email.");
    EXPECT_NE(options.HtmlTemplate().find("<%HTML_TAG%>"), std::string::npos);
}

TEST(Options, StreamReproducesEveryOption) {
    TFaultraModuleOptions defaults("");
    TFaultraModuleOptions fromDefaults("");
    testsupport::ChangeEveryOption(fromDefaults);
    // Loading the defaults over changed options replaces every value and clears the filters,
    // rather than merging with what was there.
    LoadVersion(fromDefaults, Saved(defaults), CurrentDataVersion);
    EXPECT_EQ(fromDefaults.Values(), defaults.Values());
    EXPECT_EQ(fromDefaults.Filters().Count(), 0);

    TFaultraModuleOptions changed("");
    testsupport::ChangeEveryOption(changed);
    TFaultraModuleOptions copy("");
    LoadVersion(copy, Saved(changed), CurrentDataVersion);
    EXPECT_EQ(copy.Values(), changed.Values());
    EXPECT_EQ(copy.Filters().All(), changed.Filters().All());
    // The copy also saves byte for byte the same as the original.
    EXPECT_EQ(Saved(copy), Saved(changed));
}

TEST(Options, StringsAreStoredScrambled) {
    TFaultraModuleOptions options("");
    options.SetSmtpServer("mail.example");
    const std::string data = Saved(options);
    EXPECT_EQ(data.find("mail.example"), std::string::npos);
    EXPECT_EQ(data.find("English"), std::string::npos);
}

TEST(Options, OnlyASingleTrailingLineBreakIsDropped) {
    const struct {
        const char* stored;
        const char* loaded;
    } cases[] = {
        {"Linha\r\n", "Linha"},
        {"Linha\r\nOutra\r\n", "Linha\r\nOutra\r\n"},
        {"\r\n", ""},
        {"Linha\n", "Linha\n"},
    };
    // A trailing "\r\n" is dropped only when it is the one line break in the text. A bare "\n", or
    // a text with two CRLFs, keeps its ending.
    for (const auto& c : cases) {
        TFaultraModuleOptions options("");
        options.SetMailBody(c.stored);
        TFaultraModuleOptions copy("");
        LoadVersion(copy, Saved(options), CurrentDataVersion);
        EXPECT_EQ(copy.MailBody(), c.loaded) << c.stored;
    }
}

TEST(Options, LogCapacityZeroOnlyThroughTheSetterBecomesOne) {
    TFaultraModuleOptions options("");
    options.SetLogCapacity(0);
    EXPECT_EQ(options.LogCapacity(), 1u);

    // Patch the stored capacity to 0: its offset is fixed by the fields before it.
    TFaultraModuleOptions defaults("");
    std::string data = Saved(defaults);
    // The offset works out to 11 + 21 + 4 + 2 + 4 + 4 + 1 = 47. The assert that this byte is 32
    // guards against a layout change moving it.
    const size_t capacityOffset = 11 + (4 + 17) + 4 + 2 + 4 + 4 + 1;
    ASSERT_EQ(static_cast<uint8_t>(data[capacityOffset]), 32);
    data[capacityOffset] = 0;
    TFaultraModuleOptions loaded("");
    LoadVersion(loaded, data, CurrentDataVersion);
    // Loading bypasses the setter, so a stored 0 stays 0.
    EXPECT_EQ(loaded.LogCapacity(), 0u);
}

TEST(Options, DamagedStreamFailsAndChangesNothing) {
    TFaultraModuleOptions changed("");
    testsupport::ChangeEveryOption(changed);
    const std::string data = Saved(changed);
    TFaultraModuleOptions target("");
    const OptionValues before = target.Values();
    // Cuts at 0, at 3, at half and one byte short each throw EReadError and leave every value as
    // it was.
    for (size_t cut : {size_t{0}, size_t{3}, data.size() / 2, data.size() - 1}) {
        EXPECT_THROW(LoadVersion(target, data.substr(0, cut), CurrentDataVersion), EReadError) << cut;
        EXPECT_EQ(target.Values(), before);
    }
}

TEST(Options, AssignCopiesEveryOptionAndTheFilters) {
    TFaultraModuleOptions source("");
    testsupport::ChangeEveryOption(source);
    TFaultraModuleOptions target("");
    target.Filters().Add({true, "Stale", "", 0, 1, 2, 0});
    target.Assign(&source);
    EXPECT_EQ(target.Values(), source.Values());
    EXPECT_EQ(target.Filters().All(), source.Filters().All());
    // The reproduce steps are copied too, and no update lock is left behind.
    EXPECT_EQ(target.ReproduceSteps(), "abri a tabela");
    EXPECT_EQ(target.UpdateLock(), 0);

    // Assigning to itself changes nothing, and a null source throws EConvertError.
    target.Assign(&target);
    EXPECT_EQ(target.Values(), source.Values());
    EXPECT_THROW(target.Assign(nullptr), rtl::EConvertError);
}

// Counts the publications that changes cause.
class CountingOptions : public TFaultraModuleOptions {
public:
    CountingOptions() : TFaultraModuleOptions("") {}
    // Counts each publication instead of publishing.
    void Publish() override { ++publications; }
    int publications = 0;
};

// Three changes outside an update give three publications. Changes between BeginUpdate and
// EndUpdate give none, not even at EndUpdate. Assign gives one.
TEST(Options, ChangesPublishOnceOutsideAnUpdate) {
    SetRuntimeHostModule(0);
    CountingOptions options;
    options.SetDialogKind(3);
    options.Filters().Add({});
    options.SetLeakFlags(0x11);
    EXPECT_EQ(options.publications, 3);
    options.BeginUpdate();
    options.SetDialogKind(1);
    options.SetText(5, "Geral");
    options.EndUpdate();
    EXPECT_EQ(options.publications, 3);
    TFaultraModuleOptions source("");
    options.Assign(&source);
    EXPECT_EQ(options.publications, 4);
}

TEST(Options, TextsExpandEnvironmentReferences) {
    testsupport::SetVariable("FAULTRA_TEST_VALUE", "farmácia");
    testsupport::SetVariable("FAULTRA_TEST_EMPTY", "");
    testsupport::SetVariable("date", "");
    testsupport::SetVariable("cd", "");
    TFaultraModuleOptions options("");
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"Em %FAULTRA_TEST_VALUE%.", "Em farmácia."},
        {"[%FAULTRA_TEST_EMPTY%]", "[]"},
        {"100% certo", "100% certo"},
        {"%", "%"},
        {"50%%FAULTRA_TEST_VALUE%", "50%farmácia"},
        {"%não fecha", "%não fecha"},
        {"%a b%", "%a b%"},
    };
    // References need a closing % and no space inside the name. A lone or unmatched % stays as
    // written, and in "50%%NAME%" the first % is literal.
    for (const auto& c : cases) {
        options.SetText(0, c.text);
        EXPECT_EQ(options.GetText(0), c.expanded) << c.text;
        // RawText keeps the text unexpanded.
        EXPECT_EQ(options.RawText(0), c.text);
    }
    // Although the variables date and cd are set empty, %date% and %cd% are expected to expand to
    // non-empty text, and %date% to the same as %DATE%. Once cd has a value, that value is used.
    options.SetText(0, "%date%|%cd%|%DATE%");
    const std::string expanded = options.GetText(0);
    const size_t bar = expanded.find('|');
    ASSERT_NE(bar, std::string::npos);
    EXPECT_GT(bar, 0u);
    EXPECT_NE(expanded.find('|', bar + 1), bar + 1);
    EXPECT_EQ(expanded.substr(0, bar), expanded.substr(expanded.rfind('|') + 1));
    testsupport::SetVariable("cd", "Pasta");
    options.SetText(0, "%cd%");
    EXPECT_EQ(options.GetText(0), "Pasta");
    testsupport::SetVariable("cd", "");
}

// Saving to a file and loading it back reproduces every value. Once the file is removed, loading
// throws EInOutError.
TEST(Options, FilesRoundTripTheStream) {
    TFaultraModuleOptions changed("");
    testsupport::ChangeEveryOption(changed);
    const std::string file = testing::TempDir() + "faultra-options.bin";
    changed.SaveToFile(file);
    TFaultraModuleOptions loaded("");
    loaded.LoadFromFile(file);
    EXPECT_EQ(loaded.Values(), changed.Values());
    std::remove(file.c_str());
    EXPECT_THROW(loaded.LoadFromFile(file), rtl::EInOutError);
}

}  // namespace
