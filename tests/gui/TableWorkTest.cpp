/*
 * Drives the program's main window through GUI automation to check how aliases are listed, how a
 * table is chosen, the header facts shown for it, verification, rebuild and their error paths, and
 * then start-up when the alias file cannot be read. Each TableWork test starts from a fresh work
 * folder holding copies of the CUSTOMER, AREACODE and ORDERS table families and an alias file
 * named by MENDORA_ALIASES. It then launches the program and waits for the first batch to end
 * before touching any control. ReadHeader takes the expected label values from the table files'
 * own bytes, so a test compares the window against the files and not against the program. StartUp
 * is parameterised over three ways the alias file can be unreadable and checks the exit code of an
 * interactive run and of an unattended one.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BatchLog.h"
#include "TestFolders.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GuiDriver.h"

namespace {

using testsupport::Program;

// Both SetUp methods delete this root with everything below it and create it again, so nothing may
// be kept here between tests.
const std::string kWork = "C:\\mendora-test";
const std::string kTables = kWork + "\\tables";
const std::string kAliases = kWork + "\\aliases.ini";

// The tests compare message-line text exactly, so any change in the program's wording makes these
// waits time out.
const char* const kLevel0 = "Verificação concluída. A tabela não contém erros.";
const char* const kLevel1 = "Verificação concluída. Recomenda-se reconstruir a tabela.";
const char* const kRebuilt = "Reconstrução concluída com sucesso.";

using testsupport::CopyTableFamily;
using testsupport::ReadBytes;
using testsupport::RemoveTree;

// Reads a little-endian 16-bit value; b[at + 1] is promoted to int before the shift, so bytes 0x34
// 0x12 give 0x1234. The caller must keep at + 1 inside the vector.
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
// Joins two little-endian halves: bytes 01 00 02 00 give 0x00020001.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16; }

// Facts read straight from a table's header, apart from the engine.
struct HeaderFacts {
    // The order matters: ReadHeader fills this aggregate with a positional brace list.
    unsigned recordSize, fields, blockSize, records, restructureVersion, auxPasswords, codePage, level;
};
HeaderFacts ReadHeader(const std::string& path) {
    const std::vector<uint8_t> b = ReadBytes(path);
    // A file shorter than 0x80 bytes yields all-zero facts; every offset read below lies under
    // 0x6C.
    if (b.size() < 0x80) return {};
    const uint8_t version = b[0x39];
    // Maps the version byte to a level: up to 4 gives 3, 5 to 9 gives 4, 10 or 11 gives 5,
    // anything higher gives 7. Version 9, for example, gives level 4.
    const unsigned level = version <= 4 ? 3 : version <= 9 ? 4 : version <= 11 ? 5 : 7;
    // Byte 0x05 counts kilobytes, so 2 gives a block size of 2048. The code page is read only at
    // level 4 or above and is 0 otherwise.
    return {U16(b, 0x00), U16(b, 0x21), b[0x05] * 1024u, U32(b, 0x06), b[0x2E], b[0x3D],
            level >= 4 ? U16(b, 0x6A) : 0u, level};
}

// The ten fact labels as the table's header gives them (indexes and checks
// as the family's files give them).
void ExpectFacts(const std::function<std::string(const char*)>& text, const HeaderFacts& facts, unsigned indexes,
                 unsigned validity, unsigned referential) {
    // Every label must show the decimal form of its number; text is passed in so this works for
    // any way of reading a control.
    EXPECT_EQ(text("FieldsLB"), std::to_string(facts.fields));
    EXPECT_EQ(text("RecSizeLB"), std::to_string(facts.recordSize));
    EXPECT_EQ(text("IndexLB"), std::to_string(indexes));
    EXPECT_EQ(text("ValidLB"), std::to_string(validity));
    EXPECT_EQ(text("RefLB"), std::to_string(referential));
    EXPECT_EQ(text("RestructLB"), std::to_string(facts.restructureVersion));
    EXPECT_EQ(text("AuxPassLB"), std::to_string(facts.auxPasswords));
    EXPECT_EQ(text("CodePageLB"), std::to_string(facts.codePage));
    EXPECT_EQ(text("BlockSizeLB"), std::to_string(facts.blockSize));
    EXPECT_EQ(text("TabLvlLB"), std::to_string(facts.level));
}

// Each test gets its own running program, and the fixture's helpers find controls by their names
// under the main window.
class TableWork : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what an earlier run left behind, because CreateDirectoryA fails when the folder
        // already exists.
        RemoveTree(kWork);
        ASSERT_TRUE(CreateDirectoryA(kWork.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(kTables.c_str(), nullptr));
        CopyTableFamily("db", "CUSTOMER", kTables);
        CopyTableFamily("db", "AREACODE", kTables);
        CopyTableFamily("db", "ORDERS", kTables);
        // ORVTESTE points at the tables, SERVIDOR is a non-STANDARD alias the list must leave out,
        // VAZIO is a folder with no tables, and SUMIDO points at a subfolder that is never created
        // and has no Type line. In the combo they become indexes 0, 1 and 2: ORVTESTE, VAZIO,
        // SUMIDO.
        std::ofstream(kAliases) << "[Alias ORVTESTE]\r\nPath=" << kTables
                                << "\r\nType=STANDARD\r\n[Alias SERVIDOR]\r\nPath=127.0.0.1:C:\\DADOS\\X.BD\r\n"
                                   "Type=INTRBASE\r\n[Alias VAZIO]\r\nPath="
                                << kWork << "\r\nType=STANDARD\r\n"
                                << "[Alias SUMIDO]\r\nPath=" << kWork << "\\sumida\r\n";
        // Set before the Program is constructed, so the process it starts can find the alias file.
        SetEnvironmentVariableA("MENDORA_ALIASES", kAliases.c_str());
        mendora = std::make_unique<Program>(MENDORA_EXE);
        window = mendora->waitForWindow("TMainForm", "Memo1");
        ASSERT_NE(window, nullptr);
        // The selection is the user's once the first activation's run is over.
        ASSERT_TRUE(testsupport::WaitForBatchEnd(window));
    }
    void TearDown() override {
        // A test may already have ended the program; only a running one is closed and waited for.
        if (mendora && mendora->running()) {
            testsupport::Close(window);
            EXPECT_TRUE(mendora->waitForExit());
        }
        mendora.reset();
        // The variable is cleared and the folder removed only after the program has been reset.
        SetEnvironmentVariableA("MENDORA_ALIASES", nullptr);
        RemoveTree(kWork);
    }

    HWND control(const char* name) const { return testsupport::FindByName(window, name); }
    std::string text(const char* name) const { return testsupport::Text(control(name)); }
    // Polls the control's text until it equals expected; it returns false once timeoutMs passes
    // (20 seconds by default).
    bool waitForText(const char* name, const std::string& expected, DWORD timeoutMs = 20000) const {
        return testsupport::WaitUntil([&] { return text(name) == expected; }, timeoutMs);
    }
    int barPosition(const char* name) const {
        // PBM_GETPOS returns the bar's current position, which the tests compare with 0 and 100.
        return static_cast<int>(SendMessageA(control(name), PBM_GETPOS, 0, 0));
    }
    // Selects alias 0 (ORVTESTE), waits up to 10 seconds for the table list to fill, and picks the
    // entry whose name matches exactly; if names repeat, the last one wins. It returns once the
    // location edit shows the full path kTables\table.
    void chooseTable(const std::string& table) {
        testsupport::SelectComboItem(control("AliasCombo"), 0);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !testsupport::ComboItems(control("TableCombo")).empty(); }, 10000));
        const std::vector<std::string> tables = testsupport::ComboItems(control("TableCombo"));
        int index = -1;
        for (size_t i = 0; i < tables.size(); ++i)
            if (tables[i] == table) index = static_cast<int>(i);
        ASSERT_GE(index, 0) << table;
        testsupport::SelectComboItem(control("TableCombo"), index);
        ASSERT_TRUE(waitForText("TableLocEdit", kTables + "\\" + table));
    }

    std::unique_ptr<Program> mendora;
    HWND window = nullptr;
};

// SERVIDOR is left out, the remaining aliases keep the file's order, and nothing is selected at
// start.
TEST_F(TableWork, OnlyDesktopAliasesAreListedInTheirOrder) {
    EXPECT_EQ(testsupport::ComboItems(control("AliasCombo")),
              (std::vector<std::string>{"ORVTESTE", "VAZIO", "SUMIDO"}));
    EXPECT_EQ(SendMessageA(control("AliasCombo"), CB_GETCURSEL, 0, 0), CB_ERR);
}

// Picking the same alias again clears the chosen table and disables both buttons. The facts fall
// back to "0", and the tables are listed in name order, not in the order they were copied.
TEST_F(TableWork, PickingAnAliasListsItsTablesAndClearsTheChoice) {
    chooseTable("CUSTOMER.DB");
    testsupport::SelectComboItem(control("AliasCombo"), 0);
    ASSERT_TRUE(waitForText("TableLocEdit", ""));
    EXPECT_EQ(testsupport::ComboItems(control("TableCombo")),
              (std::vector<std::string>{"AREACODE.DB", "CUSTOMER.DB", "ORDERS.DB"}));
    EXPECT_FALSE(testsupport::Enabled(control("VerifyBtn")));
    EXPECT_FALSE(testsupport::Enabled(control("RebuildBtn")));
    for (const char* value : {"FieldsLB", "RecSizeLB", "IndexLB", "BlockSizeLB", "TabLvlLB"}) EXPECT_EQ(text(value), "0");

    // Index 1 is VAZIO: its list empties and, unlike SUMIDO, no box appears within 500 ms.
    testsupport::SelectComboItem(control("AliasCombo"), 1);  // a folder without tables
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::ComboItems(control("TableCombo")).empty(); }, 5000));
    EXPECT_EQ(mendora->waitForDialog(500), nullptr);
}

TEST_F(TableWork, AnAliasWhoseFolderCannotBeReadRaisesTheEngineErrorAndLeavesNoTableChosen) {
    chooseTable("CUSTOMER.DB");
    // Index 2 is SUMIDO, whose folder is never created, so the engine error comes up in a report
    // box.
    testsupport::SelectComboItem(control("AliasCombo"), 2);
    HWND box = mendora->waitForDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(testsupport::Text(GetDlgItem(box, testsupport::kReportMessage)),
              "A pasta do alias não existe ou não pode ser lida.");
    testsupport::Click(GetDlgItem(box, testsupport::kReportOk));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !IsWindow(box); }, 5000));
    // After the box is dismissed nothing from ORVTESTE is left: the list is empty, the path is
    // cleared and both buttons are off.
    EXPECT_TRUE(testsupport::ComboItems(control("TableCombo")).empty());
    EXPECT_EQ(text("TableLocEdit"), "");
    EXPECT_FALSE(testsupport::Enabled(control("VerifyBtn")));
    EXPECT_FALSE(testsupport::Enabled(control("RebuildBtn")));
}

TEST_F(TableWork, PickingATableShowsItsPathAndFacts) {
    chooseTable("CUSTOMER.DB");
    EXPECT_TRUE(testsupport::Enabled(control("VerifyBtn")));
    EXPECT_TRUE(testsupport::Enabled(control("RebuildBtn")));
    const HeaderFacts facts = ReadHeader(kTables + "\\CUSTOMER.DB");
    // Waits for the fields label and then reads the rest at once, so this relies on all ten facts
    // being written together.
    ASSERT_TRUE(waitForText("FieldsLB", std::to_string(facts.fields)));
    // CUSTOMER: its .PX and one secondary index (.X06), no .VAL.
    ExpectFacts([&](const char* name) { return text(name); }, facts, 2, 0, 0);
}

// AREACODE is left untouched, so all three verification bars reach 100 while the rebuild bar stays
// at 0.
TEST_F(TableWork, VerifyingAHealthyTableShowsLevelZeroAndEveryPhase) {
    chooseTable("AREACODE.DB");
    testsupport::Click(control("VerifyBtn"));
    ASSERT_TRUE(waitForText("MessageLB", kLevel0)) << text("MessageLB");
    testsupport::Screenshot(window, testsupport::WindowsPath(SCREENSHOT_DIR "/after-verification.png"));
    EXPECT_EQ(barPosition("PBHeader"), 100);
    EXPECT_EQ(barPosition("PBIndexes"), 100);
    EXPECT_EQ(barPosition("PBData"), 100);
    EXPECT_EQ(barPosition("PBRebuild"), 0);
}

TEST_F(TableWork, RebuildingKeepsEveryRecordAndLeavesAHealthyTable) {
    // The record count is taken from the file before the program touches it, so the rebuild must
    // keep it.
    const HeaderFacts before = ReadHeader(kTables + "\\CUSTOMER.DB");
    chooseTable("CUSTOMER.DB");
    testsupport::Click(control("RebuildBtn"));
    ASSERT_TRUE(waitForText("MessageLB", kRebuilt)) << text("MessageLB");
    testsupport::Screenshot(window, testsupport::WindowsPath(SCREENSHOT_DIR "/after-rebuild.png"));
    EXPECT_EQ(barPosition("PBRebuild"), 100);
    EXPECT_EQ(ReadHeader(kTables + "\\CUSTOMER.DB").records, before.records);

    testsupport::Click(control("VerifyBtn"));
    ASSERT_TRUE(waitForText("MessageLB", kLevel0)) << text("MessageLB");
}

TEST_F(TableWork, DamagedTableIsReportedThenRepaired) {
    // A record count that disagrees with the blocks.
    std::vector<uint8_t> bytes = ReadBytes(kTables + "\\ORDERS.DB");
    // Only the low byte of the count is changed, and records + 7 is cut to 8 bits. Count 300 (low
    // byte 0x2C) becomes 0x33, giving 307; a low byte of 0xF9 or more wraps, and the count drops
    // by 249. Either way the count is wrong.
    const uint32_t records = U32(bytes, 0x06);
    bytes[0x06] = static_cast<uint8_t>(records + 7);
    // The temporary stream is flushed and closed at the end of this statement, before the program
    // opens the table.
    std::ofstream(kTables + "\\ORDERS.DB", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  static_cast<std::streamsize>(bytes.size()));
    chooseTable("ORDERS.DB");
    testsupport::Click(control("VerifyBtn"));
    ASSERT_TRUE(waitForText("MessageLB", kLevel1)) << text("MessageLB");

    testsupport::Click(control("RebuildBtn"));
    ASSERT_TRUE(waitForText("MessageLB", kRebuilt)) << text("MessageLB");
    // The rebuild gives back the original count that the header held before it was damaged.
    EXPECT_EQ(ReadHeader(kTables + "\\ORDERS.DB").records, records);
    testsupport::Click(control("VerifyBtn"));
    ASSERT_TRUE(waitForText("MessageLB", kLevel0)) << text("MessageLB");
}

// Chooses a file through "Por diretório " as a user types its name.
void ChooseFile(const Program& mendora, HWND window, const std::string& path) {
    testsupport::Click(testsupport::FindByName(window, "ByDirectBtn"));
    HWND dialog = mendora.waitForDialog();
    ASSERT_NE(dialog, nullptr);
    HWND name = testsupport::FindById(dialog, 0x480);  // the file-name box of the old-style dialog
    ASSERT_NE(name, nullptr);
    // The name is typed directly into the box, and IDOK is posted so the test does not block on
    // the dialog's handling of it. The function then waits up to 5 seconds for the dialog to
    // close.
    SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !IsWindow(dialog); }, 5000));
}

// Choosing by file clears the alias selection and the table list but still fills the facts from
// the chosen file.
TEST_F(TableWork, ChoosingAFileClearsTheListsAndShowsItsFacts) {
    chooseTable("CUSTOMER.DB");
    ChooseFile(*mendora, window, kTables + "\\AREACODE.DB");
    ASSERT_TRUE(waitForText("TableLocEdit", kTables + "\\AREACODE.DB"));
    EXPECT_EQ(SendMessageA(control("AliasCombo"), CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_TRUE(testsupport::ComboItems(control("TableCombo")).empty());
    EXPECT_TRUE(testsupport::Enabled(control("VerifyBtn")));
    const HeaderFacts facts = ReadHeader(kTables + "\\AREACODE.DB");
    EXPECT_TRUE(waitForText("FieldsLB", std::to_string(facts.fields)));
    EXPECT_EQ(text("RecSizeLB"), std::to_string(facts.recordSize));
}

TEST_F(TableWork, CancellingTheFileDialogChangesNothing) {
    chooseTable("CUSTOMER.DB");
    testsupport::Click(control("ByDirectBtn"));
    HWND dialog = mendora->waitForDialog();
    ASSERT_NE(dialog, nullptr);
    // Cancelling must keep both the path and alias index 0 from chooseTable.
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !IsWindow(dialog); }, 5000));
    EXPECT_EQ(text("TableLocEdit"), kTables + "\\CUSTOMER.DB");
    EXPECT_EQ(SendMessageA(control("AliasCombo"), CB_GETCURSEL, 0, 0), 0);
}

TEST_F(TableWork, AFileThatIsNoTableKeepsTheFactsAndCannotBeRebuilt) {
    // 3000 'x' bytes, so the file is large enough but has no valid table header.
    std::ofstream(kTables + "\\LIXO.DB", std::ios::binary) << std::string(3000, 'x');
    chooseTable("CUSTOMER.DB");
    const HeaderFacts customer = ReadHeader(kTables + "\\CUSTOMER.DB");
    ASSERT_TRUE(waitForText("FieldsLB", std::to_string(customer.fields)));
    ChooseFile(*mendora, window, kTables + "\\LIXO.DB");
    ASSERT_TRUE(waitForText("TableLocEdit", kTables + "\\LIXO.DB"));
    // The labels keep CUSTOMER's facts, because the file that is not a table does not overwrite
    // them.
    ExpectFacts([&](const char* name) { return text(name); }, customer, 2, 0, 0);

    testsupport::Click(control("VerifyBtn"));
    ASSERT_TRUE(waitForText("MessageLB", "Verificação concluída. Impossível reconstruir a tabela."))
        << text("MessageLB");
    testsupport::Click(control("RebuildBtn"));
    // The verification inside the rebuild works; the count fails: no message, no box.
    Sleep(1500);
    EXPECT_EQ(mendora->waitForDialog(500), nullptr);
    EXPECT_EQ(text("MessageLB"), "");
    EXPECT_EQ(barPosition("PBRebuild"), 0);
}

// A table that is not there: the engine's reason in the message line, no
// box and no report.
TEST_F(TableWork, VerifyingAMissingTableSaysWhy) {
    chooseTable("CUSTOMER.DB");
    const std::string missing = kTables + "\\FALTANDO.DB";
    // Writes the path straight into the edit, bypassing both combos; FALTANDO.DB is never created.
    SendMessageA(control("TableLocEdit"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(missing.c_str()));
    testsupport::Click(control("VerifyBtn"));
    ASSERT_TRUE(waitForText("MessageLB", "Tabela não encontrada.")) << text("MessageLB");
    EXPECT_EQ(mendora->waitForDialog(500), nullptr);
}

TEST_F(TableWork, APathTooLongIsRefusedWithTheSameMessageByVerifyAndRebuild) {
    // 3 + 250 + 10 = 263 characters, which is over the 260 the message names.
    const std::string longPath = "C:\\" + std::string(250, 'p') + "\\TABELA.DB";
    SendMessageA(control("TableLocEdit"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(longPath.c_str()));
    for (const char* button : {"VerifyBtn", "RebuildBtn"}) {
        SCOPED_TRACE(button);
        // No table was chosen through the combos, so the button is enabled by hand before it is
        // clicked.
        EnableWindow(control(button), TRUE);
        testsupport::Click(control(button));
        HWND box = mendora->waitForDialog();
        ASSERT_NE(box, nullptr);
        EXPECT_NE(testsupport::FindByText(box,
                                          "O caminho da tabela tem mais de 260 caracteres; a tabela não pode ser "
                                          "verificada nem reconstruída."),
                  nullptr);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !IsWindow(box); }, 5000));
        // The refusal appears only in the box; the message line stays empty for both buttons.
        EXPECT_EQ(text("MessageLB"), "");
    }
}

}  // namespace

namespace {

// An alias file that is there but cannot be read is not taken for no file:
// start-up ends with the engine error, and an unattended run is no success.
enum class Unreadable { Malformed, HeldByAnotherProgram, AFolderInItsPlace };

// Unlike TableWork, this SetUp does not start the program; each test starts it while the alias
// file is unreadable.
class StartUp : public ::testing::TestWithParam<Unreadable> {
protected:
    void SetUp() override {
        RemoveTree(kWork);
        ASSERT_TRUE(CreateDirectoryA(kWork.c_str(), nullptr));
        switch (GetParam()) {
            case Unreadable::Malformed:
                std::ofstream(kAliases) << "[Alias ORVTESTE]\r\nisto não é uma linha válida\r\n";
                break;
            case Unreadable::HeldByAnotherProgram:
                std::ofstream(kAliases) << "[Alias ORVTESTE]\r\nPath=" << kTables << "\r\n";
                // Share mode 0 makes every other open of the file fail while this handle stays
                // open.
                held_ =
                    CreateFileA(kAliases.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
                ASSERT_NE(held_, INVALID_HANDLE_VALUE);
                break;
            case Unreadable::AFolderInItsPlace:
                // A directory is put at the file's path, so the path exists but cannot be read as
                // a file.
                ASSERT_TRUE(CreateDirectoryA(kAliases.c_str(), nullptr));
                break;
        }
        SetEnvironmentVariableA("MENDORA_ALIASES", kAliases.c_str());
    }
    void TearDown() override {
        SetEnvironmentVariableA("MENDORA_ALIASES", nullptr);
        // The handle is closed first; while it is held with no sharing, RemoveTree could not
        // delete the file.
        if (held_ != INVALID_HANDLE_VALUE) CloseHandle(held_);
        RemoveTree(kWork);
    }
    HANDLE held_ = INVALID_HANDLE_VALUE;
};

TEST_P(StartUp, AnUnreadableAliasFileEndsStartUpWithTheEngineError) {
    // Interactively, the error box comes before any main form; after OK the process exits with
    // code 1.
    Program mendora(MENDORA_EXE);
    HWND box = mendora.waitForDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(testsupport::Text(GetDlgItem(box, testsupport::kReportMessage)),
              "Arquivo de configuração de aliases ilegível.");
    EXPECT_EQ(testsupport::FindTopLevel(mendora.pid(), "TMainForm"), nullptr);
    testsupport::Click(GetDlgItem(box, testsupport::kReportOk));
    ASSERT_TRUE(mendora.waitForExit());
    EXPECT_EQ(mendora.exitCode(), 1u);

    // With "/auto" the run must end by itself within 30 seconds, with code 2, and no box waiting
    // for an answer.
    Program unattended(MENDORA_EXE, "/auto");
    ASSERT_TRUE(unattended.waitForExit(30000)) << "a box waits for somebody?";
    EXPECT_EQ(unattended.exitCode(), 2u);
}

std::string UnreadableName(const ::testing::TestParamInfo<Unreadable>& info) {
    // Indexed by the enum's value, so this order must match the order in which Unreadable declares
    // them.
    const char* const names[] = {"Malformed", "HeldByAnotherProgram", "AFolderInItsPlace"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Cases, StartUp,
                         ::testing::Values(Unreadable::Malformed, Unreadable::HeldByAnotherProgram,
                                           Unreadable::AFolderInItsPlace),
                         UnreadableName);

}  // namespace
