// The engine's session, aliases, table lists and progress callback, and the
// table-utility entry points over them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TableFiles.h"
#include "engine/AliasConfig.h"
#include "engine/Engine.h"
#include "engine/EngineError.h"
#include "engine/EngineStatus.h"
#include "engine/TableUtility.h"
#include "engine/paradox/ErrorTable.h"
#include "rtl/Exceptions.h"

namespace {

using testsupport::FixturePath;
using testsupport::ScratchFolder;

// A session over a configuration written for the test.
class EngineSession : public testing::Test {
protected:
    // Writes the configuration text as the alias file in the scratch folder, then starts a
    // session. A failed assert returns only from this helper, and TearDown still ends the session.
    void start(const std::string& config) {
        testsupport::UseAliasFile(folder_, config);
        ASSERT_EQ(engine::StartSession("Session1"), engine::kOk);
    }
    void TearDown() override { engine::EndSession(); }

    std::string fixtureFolder(const std::string& sub) const { return FixturePath(sub); }
    ScratchFolder folder_;
};

TEST(AliasConfig, ParsesAliasesInOrderAndRefusesMalformedText) {
    // The parse must accept several forms. Section names match without regard to case, spaces
    // around '=' are trimmed and CRLF endings are stripped. Type defaults to STANDARD, and an
    // unrelated section such as [Delivery] is skipped along with its lines. The backup limits
    // default to 3 per table and 2048 MB.
    const auto config = engine::ParseAliasConfig(
        "; pharmacy\n[Alias ORVENTA]\nPath = C:\\ORVENTA\\DADOS\n\n[alias SERVIDOR]\nType=INTRBASE\n"
        "Path=127.0.0.1:C:\\x.BD\n[Engine]\nPrivateDir=C:\\TEMP\\M\n[Delivery]\nMail=smtp\nnot the engine's line\n"
        "[Alias ORVINTER]\r\nPath=D:\\I\r\n");
    ASSERT_TRUE(config);
    ASSERT_EQ(config->aliases.size(), 3u);
    EXPECT_EQ(config->aliases[0].name, "ORVENTA");
    EXPECT_EQ(config->aliases[0].path, "C:\\ORVENTA\\DADOS");
    EXPECT_EQ(config->aliases[0].driverType, "STANDARD");
    EXPECT_EQ(config->aliases[1].driverType, "INTRBASE");
    EXPECT_EQ(config->aliases[2].path, "D:\\I");
    EXPECT_EQ(config->privateDir, "C:\\TEMP\\M");
    EXPECT_EQ(config->backups.perTable, 3u);
    EXPECT_EQ(config->backups.maxMegabytes, 2048u);

    const auto backups = engine::ParseAliasConfig("[Engine]\nbackupsPerTable = 10\nBackupsMaxMB=500\n");
    ASSERT_TRUE(backups);
    EXPECT_EQ(backups->backups.perTable, 10u);
    EXPECT_EQ(backups->backups.maxMegabytes, 500u);

    // Refused: keys before any section, a line with no '=', unknown alias keys, and an alias
    // repeated in another case. Also refused: an unclosed or empty alias header, backup values
    // that are zero, non-numeric, negative or empty, and backup keys inside an alias.
    for (const char* bad :
         {"Path=C:\\\n", "[Alias A]\nPath\n", "[Alias A]\nColour=red\n", "[Alias A]\n[alias a]\n", "[Other]\n",
          "[Alias A\n", "[Alias ]\n", "[Engine]\nBackupsPerTable=0\n", "[Engine]\nBackupsPerTable=três\n",
          "[Engine]\nBackupsMaxMB=-1\n", "[Engine]\nBackupsMaxMB=\n", "[Alias A]\nBackupsPerTable=2\n"})
        EXPECT_FALSE(engine::ParseAliasConfig(bad)) << bad;
}

TEST_F(EngineSession, ListsAndDescribesAliasesWithTheRecordLayout) {
    start("[Alias DADOS]\nPath=" + fixtureFolder("db") + "\n[Alias SERVIDOR]\nType=INTRBASE\nPath=127.0.0.1:x\n");
    engine::ListHandle list = 0;
    ASSERT_EQ(engine::OpenAliasList(&list), engine::kOk);
    std::vector<std::pair<std::string, std::string>> seen;
    engine::DatabaseDesc desc;
    while (engine::NextAlias(list, &desc) == engine::kOk) {
        // The description is read as raw bytes: name at offset 0, path at 64, driver type at 325.
        // Moving any field breaks this test.
        const auto* raw = reinterpret_cast<const char*>(&desc);
        seen.emplace_back(raw + 0, raw + 325);
        EXPECT_STREQ(raw + 64, seen.size() == 1 ? fixtureFolder("db").c_str() : "127.0.0.1:x");
    }
    // After the last alias, NextAlias keeps returning kEndOfList. A second CloseList on the same
    // handle gives kInvalidHandle.
    EXPECT_EQ(engine::NextAlias(list, &desc), engine::kEndOfList);
    EXPECT_EQ(engine::CloseList(list), engine::kOk);
    EXPECT_EQ(engine::CloseList(list), engine::kInvalidHandle);
    const std::vector<std::pair<std::string, std::string>> expected = {{"DADOS", "STANDARD"}, {"SERVIDOR", "INTRBASE"}};
    EXPECT_EQ(seen, expected);

    // Alias names are looked up without regard to case, so "dados" finds DADOS.
    ASSERT_EQ(engine::DescribeAlias("dados", &desc), engine::kOk);
    EXPECT_STREQ(desc.physicalDir, fixtureFolder("db").c_str());
    EXPECT_EQ(engine::DescribeAlias("NADA", &desc), engine::kAliasNotFound);
}

TEST_F(EngineSession, ListsTheTablesOfADesktopAliasOnly) {
    start("[Alias DADOS]\nPath=" + fixtureFolder("db") + "\n[Alias SERVIDOR]\nType=INTRBASE\nPath=x\n");
    engine::ListHandle list = 0;
    ASSERT_EQ(engine::OpenTableList("DADOS", "*.*", true, &list), engine::kOk);
    std::vector<std::string> names;
    char name[261];
    while (engine::NextTable(list, name) == engine::kOk) names.push_back(name);
    engine::CloseList(list);
    const std::vector<std::string> expected = {"AREACODE.DB", "AREACODES.DB", "CONTACTS.DB", "CUSTOMER.DB",
                                               "DECIMAL.DB",  "GENERAL.DB",   "HERCULES.DB", "ORDERS.DB",
                                               "ROMAN8.db",   "SERVER.DB"};
    EXPECT_EQ(names, expected);  // no .PX, .MB, .QBE; sorted without regard to case

    // With the extension flag false, names come back without it. The pattern "c*" matches the
    // upper-case CONTACTS and CUSTOMER.
    ASSERT_EQ(engine::OpenTableList("DADOS", "c*", false, &list), engine::kOk);
    names.clear();
    while (engine::NextTable(list, name) == engine::kOk) names.push_back(name);
    engine::CloseList(list);
    EXPECT_EQ(names, (std::vector<std::string>{"CONTACTS", "CUSTOMER"}));

    // Only desktop aliases list tables, and an unknown alias is told apart from a server one.
    EXPECT_EQ(engine::OpenTableList("SERVIDOR", "*.*", true, &list), engine::kAliasNotDesktop);
    EXPECT_EQ(engine::OpenTableList("NADA", "*.*", true, &list), engine::kAliasNotFound);
}

TEST_F(EngineSession, AFolderThatCannotBeReadIsAnErrorAndAnEmptyOneIsNot) {
    ScratchFolder empty;
    folder_.write("NOTAFOLDER", "x");
    start("[Alias VAZIO]\nPath=" + empty.path() + "\n[Alias SUMIDO]\nPath=" + folder_.file("SUMIDO") +
          "\n[Alias ARQUIVO]\nPath=" + folder_.file("NOTAFOLDER") + "\n[Alias SEMPASTA]\nType=STANDARD\n");
    engine::ListHandle list = 0;
    // An empty folder opens a list that ends at once. A path that does not exist, a path that is a
    // plain file, and an alias with no Path all give kAliasFolderUnreadable instead.
    ASSERT_EQ(engine::OpenTableList("VAZIO", "*.*", true, &list), engine::kOk);
    char name[261];
    EXPECT_EQ(engine::NextTable(list, name), engine::kEndOfList);
    engine::CloseList(list);
    for (const char* alias : {"SUMIDO", "ARQUIVO", "SEMPASTA"}) {
        SCOPED_TRACE(alias);
        EXPECT_EQ(engine::OpenTableList(alias, "*.*", true, &list), engine::kAliasFolderUnreadable);
    }
    EXPECT_STREQ(engine::StatusText(engine::kAliasFolderUnreadable),
                 "A pasta do alias não existe ou não pode ser lida.");
}

TEST(EngineWithoutSession, RefusesEveryCallAndRaisesTheEngineError) {
    engine::ListHandle list;
    engine::DatabaseDesc desc;
    // Without a session, calls return kNoSession. CheckStatus raises that status as EEngineError
    // with its StatusText and throws nothing for kOk.
    EXPECT_EQ(engine::OpenAliasList(&list), engine::kNoSession);
    EXPECT_EQ(engine::DescribeAlias("A", &desc), engine::kNoSession);
    try {
        engine::CheckStatus(engine::OpenAliasList(&list));
        FAIL() << "no error raised";
    } catch (const engine::EEngineError& error) {
        EXPECT_EQ(error.status(), engine::kNoSession);
        EXPECT_EQ(error.engineText(), engine::StatusText(engine::kNoSession));
    }
    EXPECT_NO_THROW(engine::CheckStatus(engine::kOk));
}

TEST_F(EngineSession, AnUnreadableConfigurationStopsTheSessionAndAMissingOneGivesNoAliases) {
    // The text "[x" leaves a header unclosed. Setting MENDORA_ALIASES to a folder is refused the
    // same way. A file that does not exist still starts a session, one with no aliases, which
    // TearDown ends.
    testsupport::UseAliasFile(folder_, "[x");
    EXPECT_EQ(engine::StartSession("Session1"), engine::kConfigUnreadable);
    // A folder where the file should be: there, but not readable as a file.
    testsupport::SetVariable("MENDORA_ALIASES", folder_.path());
    EXPECT_EQ(engine::StartSession("Session1"), engine::kConfigUnreadable);

    testsupport::SetVariable("MENDORA_ALIASES", folder_.file("missing.ini"));
    ASSERT_EQ(engine::StartSession("Session1"), engine::kOk);
    engine::ListHandle list = 0;
    ASSERT_EQ(engine::OpenAliasList(&list), engine::kOk);
    engine::DatabaseDesc desc;
    EXPECT_EQ(engine::NextAlias(list, &desc), engine::kEndOfList);
    engine::CloseList(list);
}

// One callback call: the registered type and client data, and the percent and phase taken from the
// progress record.
struct ProgressCall {
    int32_t type;
    intptr_t clientData;
    unsigned percent;
    unsigned phase;
};
// Kept global because the callback is a plain function with no captures. Each test clears it
// before the run it inspects.
std::vector<ProgressCall> progressCalls;

// Reads the percent as a little-endian 16-bit value from bytes 0 and 1 of the record, and the
// phase from byte 263.
int32_t ENGINE_CALLBACK RecordProgress(int32_t type, intptr_t clientData, void* buffer) {
    const auto* record = static_cast<const uint8_t*>(buffer);
    progressCalls.push_back({type, clientData, unsigned(record[0] | record[1] << 8), record[263]});
    return 0;
}

TEST_F(EngineSession, VerificationReportsEachPhaseRisingToOneHundred) {
    start("[Engine]\nPrivateDir=" + folder_.path() + "\n");
    uint8_t buffer[engine::kProgressRecordSize];
    // Size 100 with type 23 is refused, and so is type 7 with the full record size. Only type 23
    // with the full size registers.
    EXPECT_EQ(engine::RegisterCallback(23, 0, 100, buffer, RecordProgress), engine::kInvalidParameter);
    EXPECT_EQ(engine::RegisterCallback(7, 0, sizeof buffer, buffer, RecordProgress), engine::kInvalidParameter);
    ASSERT_EQ(engine::RegisterCallback(23, 0, sizeof buffer, buffer, RecordProgress), engine::kOk);
    uint16_t session = 0;
    // TUInit gives 0 and fills in a new session handle.
    ASSERT_EQ(TUInit(&session), 0);
    int32_t level = -1;
    progressCalls.clear();
    ASSERT_EQ(TUVerifyTable(session, FixturePath("areas/ZIPCODES.DB").c_str(), "PARADOX", "VERIFY.DB", nullptr, 0,
                            &level),
              0);
    EXPECT_EQ(level, 0);

    ASSERT_FALSE(progressCalls.empty());
    unsigned phase = 0, percent = 0, dataCalls = 0;
    std::vector<unsigned> finished;
    // Phases never go back. When the phase changes, the previous phase must have ended at 100.
    // Within a phase the percent never falls, so phase 0 reaching 100 comes before the first
    // phase-1 call.
    for (const ProgressCall& call : progressCalls) {
        EXPECT_EQ(call.type, 23);
        EXPECT_EQ(call.clientData, 0);
        ASSERT_GE(call.phase, phase) << "phases go header, indexes, data";
        if (call.phase != phase) {
            EXPECT_EQ(percent, 100u) << "phase " << phase << " ended below 100";
            phase = call.phase;
        } else {
            EXPECT_GE(call.percent, percent);
        }
        percent = call.percent;
        // Counts the calls made during phase 2, the data phase.
        dataCalls += call.phase == 2;
    }
    EXPECT_EQ(phase, 2u);
    EXPECT_EQ(percent, 100u);
    EXPECT_GT(dataCalls, 20u) << "the data phase rises gradually over ZIPCODES' blocks";

    // Registering a null callback removes it, so the next verification makes no calls.
    ASSERT_EQ(engine::RegisterCallback(23, 0, 0, nullptr, nullptr), engine::kOk);
    progressCalls.clear();
    ASSERT_EQ(TUVerifyTable(session, FixturePath("db/ORDERS.DB").c_str(), "PARADOX", "", nullptr, 0, &level), 0);
    EXPECT_TRUE(progressCalls.empty());
    TUExit(session);
}

TEST_F(EngineSession, VerifyWritesItsErrorTableInThePrivateFolderOnly) {
    start("[Engine]\nPrivateDir=" + folder_.path() + "\n");
    ScratchFolder tables;
    tables.copyFamily("db/ORDERS.DB");
    std::vector<uint8_t> bytes = testsupport::ReadBytes(tables.file("ORDERS.DB"));
    // 224 + 2 gives the 226 quoted in the second row. Setting the flag at 0x14 adds the other
    // header finding.
    bytes[0x06] += 2;  // record count
    bytes[0x14] = 1;   // modified flag
    testsupport::WriteBytes(tables.file("ORDERS.DB"), bytes);

    uint16_t session = 0;
    ASSERT_EQ(TUInit(&session), 0);
    int32_t level = -1;
    ASSERT_EQ(TUVerifyTable(session, tables.file("ORDERS.DB").c_str(), "PARADOX", "VERIFY.DB", nullptr, 0, &level), 0);
    EXPECT_EQ(level, 1);
    std::vector<engine::paradox::Finding> rows;
    // The error table is read from the private folder named in the configuration, not from beside
    // the table.
    ASSERT_TRUE(engine::paradox::ReadErrorTable(folder_.file("VERIFY.DB"), rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].check, "cabeçalho");
    EXPECT_NE(rows[1].text.find("cabeçalho indica 226"), std::string::npos);

    // An error table that would land in the family is refused.
    EXPECT_EQ(TUVerifyTable(session, tables.file("ORDERS.DB").c_str(), "PARADOX", tables.file("orders.db").c_str(),
                            nullptr, 0, &level),
              engine::kInvalidParameter);
    // Neither verification wrote to the table; its bytes are still the damaged ones written above.
    EXPECT_EQ(testsupport::ReadBytes(tables.file("ORDERS.DB")), bytes);
    TUExit(session);
}

TEST(TableUtility, StatusesOfBadCalls) {
    // Each TUInit gives a distinct handle. After TUExit the handle is closed, so a second TUExit
    // and later calls with it give kInvalidHandle.
    uint16_t session = 0, other = 0;
    ASSERT_EQ(TUInit(&session), 0);
    ASSERT_EQ(TUInit(&other), 0);
    EXPECT_NE(session, other);
    EXPECT_EQ(TUExit(other), 0);
    EXPECT_EQ(TUExit(other), engine::kInvalidHandle);

    uint8_t props[kTableProps];
    int32_t level = -1;
    const std::string orders = FixturePath("db/ORDERS.DB");
    EXPECT_EQ(TUFillCURProps(other, orders.c_str(), props), engine::kInvalidHandle);
    EXPECT_EQ(TUFillCURProps(session, FixturePath("db/NONE.DB").c_str(), props), engine::kTableNotFound);
    // A .QBE or .PX file is found but is not a table. A 300-character name gives kPathTooLong
    // before any lookup.
    EXPECT_EQ(TUFillCURProps(session, FixturePath("db/AREAS.QBE").c_str(), props), engine::kNotATable);
    EXPECT_EQ(TUFillCURProps(session, FixturePath("db/ORDERS.PX").c_str(), props), engine::kNotATable);
    EXPECT_EQ(TUFillCURProps(session, std::string(300, 'a').c_str(), props), engine::kPathTooLong);
    EXPECT_EQ(TUVerifyTable(session, orders.c_str(), "DBASE", "", nullptr, 0, &level), engine::kUnsupportedDriver);
    // A null pointer for the level is refused as an invalid parameter.
    EXPECT_EQ(TUVerifyTable(session, orders.c_str(), "PARADOX", "", nullptr, 0, nullptr), engine::kInvalidParameter);
    EXPECT_EQ(TUVerifyTable(session, FixturePath("db/NONE.DB").c_str(), "PARADOX", "", nullptr, 0, &level),
              engine::kTableNotFound);

    // Files that are not tables are verified: nothing to rebuild from.
    for (const char* notATable : {"db/AREAS.QBE", "db/ORDERS.PX"}) {
        level = -1;
        // The same files that TUFillCURProps refused as kNotATable verify with status 0 and level
        // 4.
        EXPECT_EQ(TUVerifyTable(session, FixturePath(notATable).c_str(), "PARADOX", "", nullptr, 0, &level), 0);
        EXPECT_EQ(level, 4) << notATable;
    }
    TUExit(session);
}

}  // namespace
