/*
 * GUI tests of the batch run the program performs at its main window's first activation. Each test
 * builds a fresh work folder holding a copied executable, an alias file named through
 * MENDORA_ALIASES and the table folders. It then starts the program and compares the Memo1 log,
 * the report next to the executable and the window's controls with exact expected text. SetUp and
 * TearDown clear the whole work folder, so tests share no files, and Start must run before
 * control() can find anything. The parameterised suites vary the alias file to check the log, and
 * vary the setup to check the exit code of unattended runs.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "BatchLog.h"
#include "TestFolders.h"
#include "tests/support/Fixtures.h"
#include "tests/support/GuiDriver.h"

// The batch run at the main window's first activation, on real tables: the
// log, the report file next to the executable, the gauge and the failures.
namespace {

using testsupport::Program;

// Every path in the suite lies under this one folder, which SetUp clears and recreates and
// TearDown removes.
const std::string kWork = "C:\\mendora-batch";
const std::string kBin = kWork + "\\bin";
const std::string kExe = kBin + "\\Mendora.exe";
const std::string kReport = kBin + "\\TablesParadoxErros.txt";
const std::string kVenda = kWork + "\\venda";
const std::string kDados = kWork + "\\dados";
const std::string kAliases = kWork + "\\aliases.ini";

const std::string kRule(60, '-');
// The log opens with a title line, a rule of 60 dashes and a line of 26 spaces, each ended by CRLF
// as the memo text holds them.
const std::string kLogHead = "                       Acompanhamento\r\n" + kRule + "\r\n" + std::string(26, ' ') + "\r\n";
const std::string& kLogTail = testsupport::kBatchLogTail;
const std::string kNoErrors = "=> Nenhum erro foi encontrado!\r\n";
const std::string kReportHead =
    "             Alias                          Tabela          Status\r\n"
    "----------------------------- ----------------------------- ------\r\n";
const std::string kLongName = "CADASTRO_DE_MUNICIPIOS_ATENDIDOS";  // 35 characters with ".DB"

// Pads text with spaces up to width to build the fixed-width report columns; text must be no
// longer than width. For example, Padded("ORVENTA", 30) appends 23 spaces.
std::string Padded(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

// Writes the alias sections and then an [Engine] section that sets PrivateDir to kWork\priv. Any
// engineSettings lines, such as BackupsPerTable, are appended inside that section.
void WriteAliases(const std::string& text, const std::string& engineSettings = {}) {
    std::ofstream(kAliases, std::ios::binary) << text << "[Engine]\r\nPrivateDir=" << kWork << "\\priv\r\n"
                                              << engineSettings;
}

// A file with a table's name that is no table: verified at level 4, never rebuilt.
void WriteNoTable(const std::string& path) { std::ofstream(path, std::ios::binary) << std::string(3000, 'x'); }

// Builds one alias section. For example, Alias("ORVENTA", kVenda) gives an "[Alias ORVENTA]"
// section with that path and type STANDARD.
std::string Alias(const std::string& name, const std::string& path) {
    return "[Alias " + name + "]\r\nPath=" + path + "\r\nType=STANDARD\r\n";
}

class BatchRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Removing first clears whatever an interrupted earlier test left behind. Each folder must
        // then be created anew, or the test stops.
        testsupport::RemoveTree(kWork);
        for (const std::string& folder : {kWork, kBin, kVenda, kDados, kWork + "\\priv"})
            ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
        // A copy of its own: the report goes next to the executable.
        ASSERT_TRUE(CopyFileA(testsupport::WindowsPath(MENDORA_EXE).c_str(), kExe.c_str(), FALSE));
        // Points the program at this suite's alias file; TearDown clears the variable again.
        SetEnvironmentVariableA("MENDORA_ALIASES", kAliases.c_str());
    }
    void TearDown() override {
        if (mendora && mendora->running()) {
            // A message box still open is confirmed first, found with a timeout of 0, so that
            // closing the window can end the program.
            if (HWND box = mendora->waitForDialog(0)) PostMessageA(box, WM_COMMAND, IDOK, 0);
            if (window) testsupport::Close(window);
            EXPECT_TRUE(mendora->waitForExit());
        }
        // The Program object is released before the work folder holding its executable is removed.
        mendora.reset();
        SetEnvironmentVariableA("MENDORA_ALIASES", nullptr);
        testsupport::RemoveTree(kWork);
    }

    // Started from another folder than its own, as a shortcut may do.
    void Start(const std::string& arguments = {}) {
        mendora = std::make_unique<Program>(kExe, arguments, kWork);
        // Waits for a TMainForm window holding a Memo1 control; every later control() lookup
        // searches under this window.
        window = mendora->waitForWindow("TMainForm", "Memo1");
        ASSERT_NE(window, nullptr);
    }
    HWND control(const char* name) const { return testsupport::FindByName(window, name); }
    std::string text(const char* name) const { return testsupport::Text(control(name)); }
    bool WaitForLogEnd() const { return testsupport::WaitForBatchEnd(window); }
    // Returns the bottom edge within the parent. It tells the full-height log (365) apart from the
    // log that shares its column with the gauge panel (182).
    int Height(const char* name) const { return testsupport::BoundsInParent(control(name)).bottom; }

    std::unique_ptr<Program> mendora;
    HWND window = nullptr;
};

TEST_F(BatchRun, EveryTableOfEveryAliasIsLoggedAndReported) {
    testsupport::CopyTableFamily("db", "AREACODE", kVenda);
    // The County family is copied under a 35-character file name, wider than the 30-character
    // column. So its report row below has no padding before the status.
    testsupport::CopyTableFamily("geog", "County", kVenda, kLongName);
    WriteNoTable(kVenda + "\\lixo.db");  // not a table: nothing to rebuild from
    testsupport::CopyTableFamily("db", "CUSTOMER", kVenda);
    // Another program writes to this one: it cannot even be verified.
    const HANDLE writer = CreateFileA((kVenda + "\\CUSTOMER.DB").c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    // ORVINTER is not configured; the names are matched without regard to case.
    WriteAliases(Alias("ORVENTA", kVenda) + Alias("orvdados", kDados));
    // A report of an earlier run is replaced.
    std::ofstream(kReport, std::ios::binary) << "old report\r\n";
    // The write handle stays open until the log ends, so CUSTOMER.DB is held for writing through
    // the whole run. It is closed before the assert, so a failure does not leave it open.
    Start();
    const bool ended = WaitForLogEnd();
    CloseHandle(writer);
    ASSERT_TRUE(ended) << text("Memo1");

    // Lines come in order: the two failing ORVENTA tables, then the empty ORVDADOS folder, then
    // the unconfigured ORVINTER. AREACODE and the long-named table pass and log nothing.
    EXPECT_EQ(text("Memo1"), kLogHead + "CUSTOMER.DB: Erro ao tentar mendorar a tabela. Verifique por favor!\r\n"
                                        "lixo.db: Erro ao tentar mendorar a tabela. Verifique por favor!\r\n"
                                        "=>Nenhuma tabela encontrada!\r\n"
                                        "=>Alias ORVINTER não encontrado!\r\n" +
                                 kLogTail);
    // The report may appear after the log's last line, so the test polls for it for up to 5
    // seconds.
    ASSERT_TRUE(testsupport::WaitUntil([] { return GetFileAttributesA(kReport.c_str()) != INVALID_FILE_ATTRIBUTES; }, 5000));
    const std::string venta = Padded("ORVENTA", 30);
    // Each row is the alias padded to 30, the table padded to 30, then a 6-character status: "Ok"
    // followed by three spaces, or "Not Ok". The old report's line is gone.
    EXPECT_EQ(testsupport::ReadText(kReport),
              kReportHead + venta + Padded("AREACODE.DB", 30) + "Ok   \r\n" + venta + kLongName + ".DB" + "Ok   \r\n" +
                  venta + Padded("CUSTOMER.DB", 30) + "Not Ok\r\n" + venta + Padded("lixo.db", 30) + "Not Ok\r\n");
    // The 11-character name under ORVENTA gives a row of 65 characters.
    EXPECT_EQ((venta + Padded("AREACODE.DB", 30) + "Ok   ").size(), 65u);

    // The log takes the whole column; the gauge panel is gone.
    EXPECT_EQ(Height("Memo1"), 365);
    EXPECT_FALSE(testsupport::Visible(control("pnl1")));
    // The window shows the last alias of the run, which had no tables.
    HWND alias = control("AliasCombo");
    // Reads the selected index with CB_GETCURSEL and looks it up among the combo's items.
    EXPECT_EQ(testsupport::ComboItems(alias).at(SendMessageA(alias, CB_GETCURSEL, 0, 0)), "orvdados");
    EXPECT_EQ(SendMessageA(control("TableCombo"), CB_GETCOUNT, 0, 0), 0);
    // PBM_GETRANGE with FALSE returns the upper limit, which is back to 0 after the run, like the
    // position.
    EXPECT_EQ(SendMessageA(control("Gauge1"), PBM_GETRANGE, FALSE, 0), 0);
    EXPECT_EQ(SendMessageA(control("Gauge1"), PBM_GETPOS, 0, 0), 0);
    // The label keeps the last table processed, even though the selected alias is a later one.
    EXPECT_EQ(text("lbl1"), "Tabela lixo.db...");
    // The selection is the user's again.
    EXPECT_TRUE(testsupport::Enabled(alias));
    EXPECT_TRUE(testsupport::Enabled(control("ByDirectBtn")));
    // VerifyBtn stays disabled here, because TableCombo under the selected alias is empty.
    EXPECT_FALSE(testsupport::Enabled(control("VerifyBtn")));
}

TEST_F(BatchRun, HealthyTablesEndTheLogWithNoErrorFound) {
    testsupport::CopyTableFamily("db", "AREACODE", kVenda);
    testsupport::CopyTableFamily("db", "CUSTOMER", kVenda);
    WriteAliases(Alias("ORVENTA", kVenda) + Alias("ORVDADOS", kDados) + Alias("ORVINTER", kDados));
    Start();
    ASSERT_TRUE(WaitForLogEnd()) << text("Memo1");
    // There are two "no table found" lines, for ORVDADOS and ORVINTER, both pointing at the empty
    // kDados, followed by the no-errors line.
    EXPECT_EQ(text("Memo1"), kLogHead + "=>Nenhuma tabela encontrada!\r\n=>Nenhuma tabela encontrada!\r\n" + kNoErrors +
                                 kLogTail);
    ASSERT_TRUE(testsupport::WaitUntil([] { return GetFileAttributesA(kReport.c_str()) != INVALID_FILE_ATTRIBUTES; }, 5000));
    EXPECT_EQ(testsupport::ReadText(kReport), kReportHead + Padded("ORVENTA", 30) + Padded("AREACODE.DB", 30) +
                                                  "Ok   \r\n" + Padded("ORVENTA", 30) + Padded("CUSTOMER.DB", 30) +
                                                  "Ok   \r\n");
    // No second run when the window is activated again.
    ShowWindow(window, SW_MINIMIZE);
    ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    Sleep(500);
    EXPECT_EQ(text("Memo1"), kLogHead + "=>Nenhuma tabela encontrada!\r\n=>Nenhuma tabela encontrada!\r\n" + kNoErrors +
                                 kLogTail);
}

TEST_F(BatchRun, AReportThatCannotBeDeletedCancelsTheRun) {
    testsupport::CopyTableFamily("db", "AREACODE", kVenda);
    WriteAliases(Alias("ORVENTA", kVenda));
    std::ofstream(kReport, std::ios::binary) << "kept\r\n";
    // A read-only report cannot be deleted, which is the condition this test expects to cancel the
    // run.
    SetFileAttributesA(kReport.c_str(), FILE_ATTRIBUTE_READONLY);
    Start();
    HWND box = mendora->waitForDialog();
    ASSERT_NE(box, nullptr);
    // The text must match the box's message exactly, including the bare \r before its second
    // sentence.
    EXPECT_NE(testsupport::FindByText(box, "Erro ao tentar excluir o arquivo \"" + kReport +
                                           "\". \rO procediemnto será cancelado!"),
              nullptr);
    // The box offers an OK button and no Cancel button.
    EXPECT_NE(testsupport::FindById(box, IDOK), nullptr);
    EXPECT_EQ(testsupport::FindById(box, IDCANCEL), nullptr);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    // Nothing ran, and nothing runs at the activation that follows: the log,
    // the gauge panel and the lists are untouched.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !IsWindow(box); }, 5000));
    // No further box appears within one second, so no run was attempted after the box closed.
    EXPECT_EQ(mendora->waitForDialog(1000), nullptr);
    EXPECT_EQ(text("Memo1"), "");
    // A height of 182 means the gauge panel still shares the log's column, as it did before any
    // run.
    EXPECT_EQ(Height("Memo1"), 182);
    EXPECT_TRUE(testsupport::Visible(control("pnl1")));
    EXPECT_EQ(SendMessageA(control("AliasCombo"), CB_GETCURSEL, 0, 0), CB_ERR);
    // The read-only report keeps its earlier contents.
    EXPECT_EQ(testsupport::ReadText(kReport), "kept\r\n");
}

// A folder that SetUp never creates.
const std::string kMissing = kWork + "\\sumida";
const std::string kFolderUnreadable = "A pasta do alias não existe ou não pode ser lida.";

struct AliasOutcomeCase {
    const char* name;
    std::string aliases;  // the alias file's sections; empty: no alias file at all
    std::string logBody;  // the log between its head and its closing lines
};

// Names each case in test output by its name field.
void PrintTo(const AliasOutcomeCase& c, std::ostream* out) { *out << c.name; }

class AliasOutcome : public BatchRun, public ::testing::WithParamInterface<AliasOutcomeCase> {};

// A pass that could examine no table never says that no error was found.
TEST_P(AliasOutcome, TheLogSaysWhatCouldNotBeChecked) {
    const AliasOutcomeCase& c = GetParam();
    testsupport::CopyTableFamily("db", "AREACODE", kVenda);
    if (!c.aliases.empty()) WriteAliases(c.aliases);
    Start();
    ASSERT_TRUE(WaitForLogEnd()) << text("Memo1");
    EXPECT_EQ(text("Memo1"), kLogHead + c.logBody + kLogTail);
}

// With no alias file, all three aliases are reported not found, and the last line says that no
// table was verified. ORVDADOS pointing at the alias file itself counts as an unreadable folder.
// When one folder is unreadable but AREACODE was checked, the log has neither the nothing-verified
// line nor the no-errors line.
INSTANTIATE_TEST_SUITE_P(
    Cases, AliasOutcome,
    ::testing::Values(
        AliasOutcomeCase{"NoAliasFile", "",
                         "=>Alias ORVENTA não encontrado!\r\n=>Alias ORVDADOS não encontrado!\r\n"
                         "=>Alias ORVINTER não encontrado!\r\n=> Nenhuma tabela foi verificada!\r\n"},
        AliasOutcomeCase{"FoldersThatCannotBeRead",
                         Alias("ORVENTA", kMissing) + Alias("ORVDADOS", kAliases) + Alias("ORVINTER", kDados),
                         "=>Alias ORVENTA (" + kMissing + "): " + kFolderUnreadable + "\r\n=>Alias ORVDADOS (" +
                             kAliases + "): " + kFolderUnreadable +
                             "\r\n=>Nenhuma tabela encontrada!\r\n=> Nenhuma tabela foi verificada!\r\n"},
        AliasOutcomeCase{
            "OneFolderMissingTheOthersChecked", Alias("ORVENTA", kVenda) + Alias("ORVDADOS", kMissing),
            "=>Alias ORVDADOS (" + kMissing + "): " + kFolderUnreadable + "\r\n=>Alias ORVINTER não encontrado!\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatchRun, APathTooLongIsLoggedWithItsReason) {
    // A folder the engine can list, holding a table whose full path is over 260 characters.
    const std::string folder = kWork + "\\" + std::string(120, 'p') + "\\" + std::string(100, 'q');
    const std::string table = "CADASTRO_DE_PRODUTOS_E_SERVICOS.DB";
    ASSERT_GT(folder.size() + 1 + table.size(), 260u);
    // Both folders stay under 260 characters, so the ANSI call can create them one level at a
    // time.
    ASSERT_TRUE(CreateDirectoryA(folder.substr(0, folder.rfind('\\')).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    // Written and removed by its long name: the ANSI calls stop at 260 characters.
    struct LongNamedCopy {
        std::wstring path;
        // Runs when the test ends, even when an assertion returns early. It clears any read-only
        // attribute before deleting the copy by its long path.
        ~LongNamedCopy() {
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        }
    } copy{L"\\\\?\\" + std::wstring(folder.begin(), folder.end()) + L"\\" + std::wstring(table.begin(), table.end())};
    const std::string source = testsupport::FixturePath("db/AREACODE.DB");
    ASSERT_TRUE(CopyFileW(std::wstring(source.begin(), source.end()).c_str(), copy.path.c_str(), FALSE));
    testsupport::CopyTableFamily("db", "AREACODE", kVenda);
    WriteAliases(Alias("ORVENTA", folder) + Alias("ORVDADOS", kVenda));
    Start();
    ASSERT_TRUE(WaitForLogEnd()) << text("Memo1");
    // The long path produces two lines, the reason and then the usual failure line. ORVDADOS's
    // AREACODE passes silently.
    EXPECT_EQ(text("Memo1"), kLogHead + table +
                                 ": O caminho da tabela tem mais de 260 caracteres; a tabela não pode ser verificada "
                                 "nem reconstruída.\r\n" +
                                 table +
                                 ": Erro ao tentar mendorar a tabela. Verifique por favor!\r\n"
                                 "=>Alias ORVINTER não encontrado!\r\n" +
                                 kLogTail);
    ASSERT_TRUE(
        testsupport::WaitUntil([] { return GetFileAttributesA(kReport.c_str()) != INVALID_FILE_ATTRIBUTES; }, 5000));
    // Only the row of the table that passed is checked in the report.
    EXPECT_NE(testsupport::ReadText(kReport).find(Padded("ORVDADOS", 30) + Padded("AREACODE.DB", 30) + "Ok"),
              std::string::npos);
}

// No line of a long log is lost, the last ones included.
TEST_F(BatchRun, AThousandFailingTablesKeepEveryLogLine) {
    std::string failures;
    // Creates T0001.DB to T1000.DB, each a file that is no table, so each adds one failure line in
    // that order.
    for (int i = 1; i <= 1000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "T%04d.DB", i);
        WriteNoTable(kVenda + "\\" + name);
        failures += std::string(name) + ": Erro ao tentar mendorar a tabela. Verifique por favor!\r\n";
    }
    WriteAliases(Alias("ORVENTA", kVenda));
    Start();
    // The report is written once the log is complete; the log is read then.
    ASSERT_TRUE(
        testsupport::WaitUntil([] { return GetFileAttributesA(kReport.c_str()) != INVALID_FILE_ATTRIBUTES; }, 100000));
    // The whole log is compared, so a dropped or reordered line anywhere among the thousand fails
    // the test.
    EXPECT_EQ(text("Memo1"), kLogHead + failures +
                                 "=>Alias ORVDADOS não encontrado!\r\n"
                                 "=>Alias ORVINTER não encontrado!\r\n" +
                                 kLogTail);
}

// Every start rebuilds every table and backs it up first; the backups of
// earlier starts go by the rule of the alias file.
TEST_F(BatchRun, RepeatedRunsKeepNoMoreBackupsThanTheRuleAllows) {
    testsupport::CopyTableFamily("db", "ORDERS", kVenda);
    // BackupsPerTable=2 lands in the [Engine] section after PrivateDir.
    WriteAliases(Alias("ORVENTA", kVenda), "BackupsPerTable=2\r\n");
    for (int run = 1; run <= 5; ++run) {
        // Each unattended run must exit by itself with code 0 within 60 seconds before the next
        // run starts.
        Program unattended(kExe, "/auto", kWork);
        ASSERT_TRUE(unattended.waitForExit(60000)) << run;
        ASSERT_EQ(unattended.exitCode(), 0u) << run;
    }
    std::vector<std::string> folders;
    WIN32_FIND_DATAA entry;
    // Backups are folders under priv\Reconstrucoes, and entries starting with '.' are skipped.
    HANDLE find = FindFirstFileA((kWork + "\\priv\\Reconstrucoes\\*").c_str(), &entry);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        if (entry.cFileName[0] != '.') folders.push_back(entry.cFileName);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    std::sort(folders.begin(), folders.end());
    // After five runs, only the backups of runs 4 and 5 remain, as the limit of 2 allows.
    EXPECT_EQ(folders, (std::vector<std::string>{"ORDERS-4", "ORDERS-5"}));
}

// A run long enough to be watched while it goes on: the test reads the
// window between two tables, when the run lets messages through.
class LongBatchRun : public BatchRun {
protected:
    // Eighty copies make a run long enough to watch, and the gauge's range is expected to equal
    // this count.
    static constexpr int kTables = 80;
    void StartLongRun() {
        for (int i = 1; i <= kTables; ++i) {
            char name[16];
            // Names the copies TAB01 to TAB80, so the label's last value is known in advance.
            std::snprintf(name, sizeof name, "TAB%02d", i);
            testsupport::CopyTableFamily("geog", "County", kVenda, name);
        }
        WriteAliases(Alias("ORVENTA", kVenda));
        Start();
        // A gauge position of at least 1 means one table is done and the window answers between
        // tables.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return SendMessageA(control("Gauge1"), PBM_GETPOS, 0, 0) >= 1; }, 30000));
        ASSERT_NE(text("Memo1").find("Acompanhamento"), std::string::npos);
        // If the closing lines are already present, the run ended too soon and the test stops,
        // instead of checking a finished window.
        ASSERT_EQ(text("Memo1").find("Procedimento"), std::string::npos) << "the run ended before it was watched";
    }
};

TEST_F(LongBatchRun, DuringTheRunTheGaugeIsShownAndTheSelectionLocked) {
    StartLongRun();
    EXPECT_TRUE(testsupport::Visible(control("pnl1")));
    EXPECT_EQ(Height("Memo1"), 182);
    HWND gauge = control("Gauge1");
    // The gauge's upper limit is the number of tables found in the alias folder.
    EXPECT_EQ(SendMessageA(gauge, PBM_GETRANGE, FALSE, 0), kTables);
    // rfind at position 0 serves as a prefix test.
    EXPECT_EQ(text("lbl1").rfind("Tabela TAB", 0), 0u) << text("lbl1");
    for (const char* name : {"AliasCombo", "TableCombo", "ByDirectBtn", "VerifyBtn", "RebuildBtn"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(testsupport::Enabled(control(name)));
    }
    // The report of an earlier run is gone from the moment the run starts.
    EXPECT_EQ(GetFileAttributesA(kReport.c_str()), INVALID_FILE_ATTRIBUTES);
    // The panel's background and a corner of the gauge are expected to settle on their usual
    // colours while the run is still going.
    EXPECT_EQ(testsupport::PixelSettlingTo(control("pnl1"), 5, 5, GetSysColor(COLOR_BTNFACE)), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(testsupport::PixelSettlingTo(gauge, 2, 2, RGB(255, 255, 255)), RGB(255, 255, 255));  // outside the pie

    ASSERT_TRUE(WaitForLogEnd()) << text("Memo1");
    // At the end, the gauge position reaches the table count.
    EXPECT_EQ(SendMessageA(gauge, PBM_GETPOS, 0, 0), kTables);
    EXPECT_EQ(text("lbl1"), "Tabela TAB80.DB...");
    EXPECT_TRUE(testsupport::Enabled(control("VerifyBtn")));  // the last table stays chosen
    EXPECT_TRUE(testsupport::Enabled(control("AliasCombo")));
}

TEST_F(LongBatchRun, AReportThatCannotBeWrittenIsReportedAfterACompleteLog) {
    StartLongRun();
    // Creates a folder with the report's name after the run has started and the earlier report has
    // been deleted, so saving the report fails.
    ASSERT_TRUE(CreateDirectoryA(kReport.c_str(), nullptr));  // takes the report's name
    HWND box = mendora->waitForDialog(60000);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(testsupport::FindByText(box, "Erro ao tentar salvar o arquivo \"" + kReport + "\"."), nullptr);
    const std::string log = text("Memo1");
    // The box appears only after the log is complete, and the log includes the no-errors line.
    EXPECT_EQ(log.substr(log.size() - kLogTail.size()), kLogTail);
    EXPECT_NE(log.find(kNoErrors), std::string::npos);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !IsWindow(box); }, 5000));
    // Removes the folder that stood in the report's place.
    RemoveDirectoryA(kReport.c_str());
}

TEST_F(LongBatchRun, ClosingTheWindowEndsTheProgramWithoutAReport) {
    StartLongRun();
    // Closing the window mid-run must end the program within 10 seconds, leaving no report.
    testsupport::Close(window);
    ASSERT_TRUE(mendora->waitForExit(10000));
    EXPECT_EQ(GetFileAttributesA(kReport.c_str()), INVALID_FILE_ATTRIBUTES);
}

struct UnattendedCase {
    const char* name;
    const char* fixtureFolder;  // none: `table` is a file that is not a table
    const char* table;
    bool reportLocked;
    DWORD exitCode;
    bool reportWritten;
    std::string aliases = Alias("ORVENTA", kVenda);  // empty: no alias file
};

void PrintTo(const UnattendedCase& c, std::ostream* out) { *out << c.name; }

class UnattendedRun : public BatchRun, public ::testing::WithParamInterface<UnattendedCase> {};

TEST_P(UnattendedRun, EndsByItselfWithTheRunsStatus) {
    const UnattendedCase& c = GetParam();
    if (c.fixtureFolder) {
        testsupport::CopyTableFamily(c.fixtureFolder, c.table, kVenda);
    } else {
        WriteNoTable(kVenda + "\\" + c.table);
    }
    if (!c.aliases.empty()) WriteAliases(c.aliases);
    if (c.reportLocked) {
        std::ofstream(kReport, std::ios::binary) << "kept\r\n";
        SetFileAttributesA(kReport.c_str(), FILE_ATTRIBUTE_READONLY);
    }
    mendora = std::make_unique<Program>(kExe, "/auto", kWork);
    ASSERT_TRUE(mendora->waitForExit(60000)) << "still running: a box waits for somebody?";
    // Expected codes by case: 0 when every table is ok, 1 when a table fails or one of two folders
    // is missing, 2 when the report cannot be deleted and nothing runs, and 3 when no table could
    // be checked.
    EXPECT_EQ(mendora->exitCode(), c.exitCode);
    const std::string report = testsupport::ReadText(kReport);
    if (c.reportWritten) {
        // A written report must start with the column headings.
        EXPECT_EQ(report.rfind(kReportHead, 0), 0u) << report;
    } else {
        EXPECT_EQ(report, c.reportLocked ? "kept\r\n" : "");
    }
}

// NoRun locks the report read-only so its deletion fails; the earlier report then stays as "kept".
INSTANTIATE_TEST_SUITE_P(Cases, UnattendedRun,
                         ::testing::Values(UnattendedCase{"EveryTableOk", "db", "AREACODE", false, 0, true},
                                           UnattendedCase{"ATableNotOk", nullptr, "lixo.db", false, 1, true},
                                           UnattendedCase{"NoRun", "db", "AREACODE", true, 2, false},
                                           UnattendedCase{"NoAliasFile", "db", "AREACODE", false, 3, true, ""},
                                           UnattendedCase{"FolderMissing", "db", "AREACODE", false, 3, true,
                                                          Alias("ORVENTA", kMissing)},
                                           UnattendedCase{"OneOfTwoFoldersMissing", "db", "AREACODE", false, 1, true,
                                                          Alias("ORVENTA", kVenda) + Alias("ORVDADOS", kMissing)}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
