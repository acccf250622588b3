/*
 * Checks ParseOptionsSource, which reads lines of "Name = value" into an OptionsSource of values
 * and filters, optionally on top of a starting set. Errors surface as std::runtime_error, and the
 * message names the line.
 */
#include <gtest/gtest.h>

#include "crash/config/OptionsSource.h"

using faultra::OptionsSource;
using faultra::ParseOptionsSource;

namespace {

TEST(OptionsSource, NamedOptionsTextsAndFilters) {
    // Lines starting with # are skipped and spaces around names and values are trimmed. Numbers
    // may be hex, bit options take space-separated bit names, and an empty value is allowed. "Text
    // N" sets one text, and Filter takes pipe-separated fields with an optional trailing
    // "disabled".
    const OptionsSource source = ParseOptionsSource(
        "# Mendora\n"
        "SpareFlag = true\n"
        "  FreezeTimeoutSecs = 0x3C  \n"
        "BehaviourFlags = MainModuleRule ClipboardOnSendFailure\n"
        "DialogFlags = 5\n"
        "ReportItems = 0xFFFFFFFFFFFF\n"
        "SmtpServerPort = 587\n"
        "TextsLanguage =\n"
        "LogLocation = C:\\\\root\\\\new\\Mendora.qxf\n"
        "Text 4 = Ocorreu um erro.\\r\\nVeja os detalhes.\n"
        "Text 157 = E-mail inv\xC3\xA1lido.\n"  // UTF-8, whatever the compiler makes of literals
        "Filter = EAbort | | 0 | 0 | 0 | 0\n"
        "Filter = EEngineError | Falha na tabela %TABELA% | 2 | 3 | 2 | 1 | disabled\n");
    EXPECT_TRUE(source.values.SpareFlag);
    EXPECT_EQ(source.values.FreezeTimeoutSecs, 60u);
    // The two named bits OR together to 0x18.
    EXPECT_EQ(source.values.BehaviourFlags, 0x18);
    EXPECT_EQ(source.values.DialogFlags, 5);
    EXPECT_EQ(source.values.SmtpServerPort, 587);
    EXPECT_EQ(source.values.TextsLanguage, "");
    EXPECT_EQ(source.values.LogLocation, "C:\\root\\new\\Mendora.qxf") << "\\\\ is a backslash, \\M is itself";
    EXPECT_EQ(source.values.Texts[4], "Ocorreu um erro.\r\nVeja os detalhes.");
    EXPECT_EQ(source.values.Texts[157], "E-mail inv\xE1lido.") << "stored in Windows-1252";
    EXPECT_EQ(source.values.Texts[3], "Error occurred") << "unnamed texts keep their defaults";
    // DialogKind is not named in the text, so it keeps its default of 2.
    EXPECT_EQ(source.values.DialogKind, 2);
    ASSERT_EQ(source.filters.size(), 2u);
    // A filter without "disabled" is enabled, while the trailing word makes the first field false.
    EXPECT_EQ(source.filters[0], (faultra::TFaultraExceptionFilter{true, "EAbort", "", 0, 0, 0, 0}));
    EXPECT_EQ(source.filters[1],
              (faultra::TFaultraExceptionFilter{false, "EEngineError", "Falha na tabela %TABELA%", 2, 3, 2, 1}));
}

// A program applies a text over the options it has: what the text does not
// name keeps the program's value, and the text's filters come after its own.
TEST(OptionsSource, TextOverAStartingSet) {
    OptionsSource start;
    start.values.DialogKind = 0;
    start.values.RepeatAction = 0;
    start.filters.push_back({true, "EAbort", "", 0, 0, 0, 0});
    // Filters parsed from the text are appended after those of start.
    const OptionsSource source =
        ParseOptionsSource("RepeatAction = 1\nFilter = EConvertError | | 0 | 1 | 2 | 1\n", start);
    EXPECT_EQ(source.values.DialogKind, 0);
    EXPECT_EQ(source.values.RepeatAction, 1);
    ASSERT_EQ(source.filters.size(), 2u);
    EXPECT_EQ(source.filters[0].ClassName, "EAbort");
    EXPECT_EQ(source.filters[1].ClassName, "EConvertError");
}

TEST(OptionsSource, MistakesNameTheirLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"DialogKnd = 1", "line 1: unknown option 'DialogKnd'"},
        {"\nDialogKind = 256", "line 2: '256' is not a number up to 255"},
        {"SaveLog = yes", "line 1: 'yes' is neither true nor false"},
        {"LogFlags = CpuSection", "line 1: unknown bit 'CpuSection'"},
        {"Text 158 = x", "line 1: '158' is not a number up to 157"},
        {"Filter = EAbort | x", "line 1: a filter needs: Class | Message | ErrorKind | DialogChoice | HandlerKind | Action"},
        {"DialogKind", "line 1: expected 'Name = value'"},
        {"Text 1 = \xE2\x82\xAC\xE2\x80\x8B", "line 1: text not representable in Windows-1252"},
        {"Text 1 = \xC3", "line 1: text is not UTF-8"},
        {"SmtpServerPort = -1", "line 1: '-1' is not a number up to 65535"},
    };
    for (const auto& [text, message] : cases) {
        try {
            ParseOptionsSource(text);
            // A text that parses without throwing counts as a failure.
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

}  // namespace
