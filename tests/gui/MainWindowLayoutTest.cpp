/*
 * Starts the program and checks its main window against the layout tables, but only once the first
 * activation's batch run has left its log in Memo1. ControlCase and LabelCase rows hold each
 * control's parent, class, position, text and state; the tests walk them and compare what the
 * window reports. The MainWindow fixture starts a fresh process per test, so a failure in one test
 * cannot leave the next one on a changed window. Tab order, combo and progress-bar state, and a
 * few on-screen colours are checked by sending messages and sampling pixels.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "tests/support/GuiDriver.h"

namespace {

using testsupport::Program;

// One expected child control, found by name under its parent;
// EveryControlAtItsPlaceWithItsTextAndState compares each field with the live window.
struct ControlCase {
    const char* name;
    const char* parent;
    const char* className;
    RECT bounds;  // left, top, width, height; height 0 = not fixed by the layout
    // nullptr stands for the log: the memo is compared with kLogAfterRun instead of a fixed
    // string.
    const char* text;
    bool enabled;
    // Defaults to true, so only rows that give false (pnl1 and Gauge1) expect a hidden control.
    bool visible = true;
};

// What the first activation's batch run leaves: here no alias of the
// pharmacy is configured, so every one is skipped and no table is checked.
const std::string kRule(60, '-');
// Compared byte for byte, with CRLF line ends, against Memo1's text; the blank line is 26 spaces
// and both rules are 60 dashes, so any change in spacing fails SetUp.
const std::string kLogAfterRun = "                       Acompanhamento\r\n" + kRule + "\r\n" + std::string(26, ' ') +
                                 "\r\n=>Alias ORVENTA não encontrado!\r\n=>Alias ORVDADOS não encontrado!\r\n"
                                 "=>Alias ORVINTER não encontrado!\r\n=> Nenhuma tabela foi verificada!\r\n" +
                                 kRule + "\r\n                   Procedimento concluído!\r\n";

// Rows whose height is 0 (the combos and TableLocEdit) leave the height unchecked, because those
// controls size themselves.
const ControlCase kControls[] = {
    {"ExitBtn", "MainForm", "TButton", {8, 376, 75, 25}, "Sair", true},
    {"Panel1", "MainForm", "TPanel", {4, 4, 445, 365}, "", true},
    {"GroupBox1", "Panel1", "TGroupBox", {6, 3, 433, 89}, " Selecione o diretório e a tabela: ", true},
    {"AliasCombo", "GroupBox1", "TComboBox", {6, 31, 145, 0}, "", true},
    {"TableCombo", "GroupBox1", "TComboBox", {159, 31, 145, 0}, "", true},
    {"TableLocEdit", "GroupBox1", "TEdit", {118, 57, 303, 0}, "", true},
    {"ByDirectBtn", "GroupBox1", "TButton", {316, 27, 105, 25}, "Por diretório ", true},
    {"GroupBox2", "Panel1", "TGroupBox", {6, 99, 433, 109}, " Informações e Ações ", true},
    {"VerifyBtn", "GroupBox2", "TButton", {342, 20, 78, 25}, "Verificar", false},
    {"RebuildBtn", "GroupBox2", "TButton", {342, 60, 78, 25}, "Reconstruir", false},
    {"GroupBox3", "Panel1", "TGroupBox", {6, 211, 433, 149}, " Status: ", true},
    {"PBHeader", "GroupBox3", "TProgressBar", {74, 19, 346, 16}, "", true},
    {"PBIndexes", "GroupBox3", "TProgressBar", {74, 44, 346, 16}, "", true},
    {"PBData", "GroupBox3", "TProgressBar", {74, 68, 346, 16}, "", true},
    {"PBRebuild", "GroupBox3", "TProgressBar", {74, 92, 346, 16}, "", true},
    {"MessageLB", "GroupBox3", "TLabel", {68, 116, 349, 13}, "", true},
    // The log takes the whole column once the run is over; the gauge's panel
    // is hidden.
    {"Memo1", "MainForm", "TMemo", {453, 4, 247, 365}, nullptr, true},
    {"pnl1", "MainForm", "TPanel", {453, 187, 248, 182}, "", true, false},
    {"Gauge1", "pnl1", "TGauge", {40, 8, 177, 145}, "", true, false},
};

// Auto-sized labels: placed by their left edge, or by their right edge when
// right-aligned.
struct LabelCase {
    // The parent the label is searched under; it must also be the label's direct parent.
    const char* parent;
    const char* text;
    // Left edge when rightAligned is false; right edge (left + width) when it is true.
    int x;
    int top;
    bool rightAligned;
    // When set, the label is found by name rather than by text, which is needed for the value
    // labels that all read "0".
    const char* name;  // for the named value labels
};

// Every label here is also expected to be 13 high and wider than 0, including lbl1 with its empty
// text.
const LabelCase kLabels[] = {
    {"GroupBox1", "Alias:", 6, 15, false, nullptr},
    {"GroupBox1", "Nome da tabela:", 159, 15, false, nullptr},
    {"GroupBox1", "Localização da tabela:", 6, 63, false, nullptr},
    {"GroupBox2", "Campos:", 71, 20, true, nullptr},
    {"GroupBox2", "Tam. registro:", 71, 36, true, nullptr},
    {"GroupBox2", "Indices:", 71, 52, true, nullptr},
    {"GroupBox2", "Validações:", 71, 68, true, nullptr},
    {"GroupBox2", "Referencias:", 71, 84, true, nullptr},
    {"GroupBox2", "Versão Reestrut..:", 240, 20, true, nullptr},
    {"GroupBox2", "Senhas Aux.:", 240, 36, true, nullptr},
    {"GroupBox2", "Pág. de código:", 240, 52, true, nullptr},
    {"GroupBox2", "Tam. bloco:", 240, 68, true, nullptr},
    {"GroupBox2", "Nível da tabela:", 240, 84, true, nullptr},
    {"GroupBox2", "0", 76, 20, false, "FieldsLB"},
    {"GroupBox2", "0", 76, 36, false, "RecSizeLB"},
    {"GroupBox2", "0", 76, 52, false, "IndexLB"},
    {"GroupBox2", "0", 76, 68, false, "ValidLB"},
    {"GroupBox2", "0", 76, 84, false, "RefLB"},
    {"GroupBox2", "0", 246, 20, false, "RestructLB"},
    {"GroupBox2", "0", 246, 36, false, "AuxPassLB"},
    {"GroupBox2", "0", 246, 52, false, "CodePageLB"},
    {"GroupBox2", "0", 246, 68, false, "BlockSizeLB"},
    {"GroupBox2", "0", 246, 84, false, "TabLvlLB"},
    {"GroupBox3", "Cabeçalho:", 68, 20, true, nullptr},
    {"GroupBox3", "Índices:", 68, 44, true, nullptr},
    {"GroupBox3", "Dados:", 68, 68, true, nullptr},
    {"GroupBox3", "Reconstruir:", 68, 92, true, nullptr},
    {"GroupBox3", "Mensagem:", 8, 116, false, nullptr},
    {"pnl1", "", 69, 158, false, "lbl1"},
};

// Each test gets its own process: SetUp starts it and waits for the window and the finished run,
// and TearDown closes it and waits for exit.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        mendora = std::make_unique<Program>(MENDORA_EXE);
        // The window is looked for by its class and a child named Memo1, so a form that exists but
        // is not yet populated is not taken.
        window = mendora->waitForWindow("TMainForm", "Memo1");
        ASSERT_NE(window, nullptr) << "the main window did not appear";
        // The run is allowed up to 20000 ms; on a timeout the actual memo text is printed to show
        // where the run stopped.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::Text(control("Memo1")) == kLogAfterRun; }, 20000))
            << testsupport::Text(control("Memo1"));
    }
    void TearDown() override {
        // Both guards are needed because a failed ASSERT in SetUp can leave either member unset.
        if (window) testsupport::Close(window);
        if (mendora) mendora->waitForExit();
    }
    // "MainForm" appears as a parent name in kControls and maps to the top-level window itself,
    // which FindByName would not return.
    HWND control(const char* name) const {
        return std::string(name) == "MainForm" ? window : testsupport::FindByName(window, name);
    }

    std::unique_ptr<Program> mendora;
    HWND window = nullptr;
};

// A client area of 706x404 with a minimize box but no maximize box or sizing frame means the
// window is fixed in size.
TEST_F(MainWindow, WindowCaptionSizeBorderAndPlacement) {
    EXPECT_EQ(testsupport::Text(window), " Devazureru de Arquivos Danificados");
    const SIZE client = testsupport::ClientSize(window);
    EXPECT_EQ(client.cx, 706);
    EXPECT_EQ(client.cy, 404);
    const LONG style = testsupport::Style(window);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    RECT r;
    GetWindowRect(window, &r);
    // Halving is integer, so the test allows 1 pixel: on a 1920-wide screen the centre must be
    // 959–961.
    EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
    testsupport::Screenshot(window, testsupport::WindowsPath(SCREENSHOT_DIR "/main-window.png"));
}

TEST_F(MainWindow, EveryControlAtItsPlaceWithItsTextAndState) {
    for (const ControlCase& c : kControls) {
        SCOPED_TRACE(c.name);
        HWND w = control(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(GetParent(w), control(c.parent));
        EXPECT_EQ(testsupport::ClassOf(w), c.className);
        const RECT b = testsupport::BoundsInParent(w);
        EXPECT_EQ(b.left, c.bounds.left);
        EXPECT_EQ(b.top, c.bounds.top);
        // BoundsInParent is read as left, top, width, height, the same form as the table's RECT.
        EXPECT_EQ(b.right, c.bounds.right);  // width
        // Zero height means the row leaves the height to the control.
        if (c.bounds.bottom) {
            EXPECT_EQ(b.bottom, c.bounds.bottom);
        }
        EXPECT_EQ(testsupport::Text(w), c.text ? std::string(c.text) : kLogAfterRun);
        EXPECT_EQ(testsupport::Enabled(w), c.enabled);
        EXPECT_EQ(testsupport::Visible(w), c.visible);
    }
}

TEST_F(MainWindow, LabelsFitTheirTextAtTheirAnchorEdge) {
    for (const LabelCase& c : kLabels) {
        SCOPED_TRACE(std::string(c.parent) + " " + (c.name ? c.name : c.text));
        HWND parent = control(c.parent);
        HWND label = c.name ? testsupport::FindByName(parent, c.name) : testsupport::FindByText(parent, c.text);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(GetParent(label), parent);
        EXPECT_EQ(testsupport::ClassOf(label), "TLabel");
        EXPECT_EQ(testsupport::Text(label), c.text);
        const RECT b = testsupport::BoundsInParent(label);
        EXPECT_EQ(b.top, c.top);
        EXPECT_EQ(b.bottom, 13);
        EXPECT_GT(b.right, 0);
        // For a right-aligned label, "Campos:" 40 wide must start at 31 so that 31 + 40 = 71.
        EXPECT_EQ(c.rightAligned ? b.left + b.right : b.left, c.x);
    }
}

TEST_F(MainWindow, InitialStatesAndTabOrder) {
    HWND alias = control("AliasCombo");
    EXPECT_EQ(SendMessageA(alias, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(control("TableCombo"), CB_GETCOUNT, 0, 0), 0);
    // The low two style bits hold the combo type; a value of 3 means a drop-down list with no
    // typing.
    EXPECT_EQ(testsupport::Style(alias) & 3, CBS_DROPDOWNLIST);
    EXPECT_TRUE(testsupport::Style(control("TableLocEdit")) & ES_READONLY);
    for (const char* bar : {"PBHeader", "PBIndexes", "PBData", "PBRebuild"}) {
        SCOPED_TRACE(bar);
        EXPECT_EQ(SendMessageA(control(bar), PBM_GETPOS, 0, 0), 0);
        // With wParam FALSE, PBM_GETRANGE returns the upper limit; with TRUE, it returns the lower
        // one, so each range must be 0–100.
        EXPECT_EQ(SendMessageA(control(bar), PBM_GETRANGE, FALSE, 0), 100);
        EXPECT_EQ(SendMessageA(control(bar), PBM_GETRANGE, TRUE, 0), 0);
    }
    HWND gauge = control("Gauge1");
    // The gauge answers the same progress-bar messages as the bars.
    EXPECT_EQ(SendMessageA(gauge, PBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(SendMessageA(gauge, PBM_GETRANGE, FALSE, 0), 100);

    // Vector equality compares order as well as contents, so this fixes the tab sequence and not
    // just the set of tab stops.
    const std::vector<HWND> selection = {control("AliasCombo"), control("TableCombo"), control("TableLocEdit"),
                                         control("ByDirectBtn")};
    EXPECT_EQ(testsupport::TabStops(control("GroupBox1")), selection);
    const std::vector<HWND> actions = {control("VerifyBtn"), control("RebuildBtn")};
    EXPECT_EQ(testsupport::TabStops(control("GroupBox2")), actions);
}

TEST_F(MainWindow, ColoursOnScreen) {
    const COLORREF teal = RGB(0, 128, 128);
    const COLORREF navy = RGB(0, 0, 128);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Panel1 ends at x 449 and Memo1 starts at 453, so x 451 falls in the form's own teal
    // background.
    EXPECT_EQ(testsupport::PixelSettlingTo(window, 451, 200, teal), teal);       // between the panel and the memo
    // Memo1 ends at y 369 of the 404-high client area, so y 390 lies below it.
    EXPECT_EQ(testsupport::PixelSettlingTo(window, 700, 390, teal), teal);       // below the log
    // The log over the whole column, where the gauge's panel was during the run.
    EXPECT_EQ(testsupport::PixelSettlingTo(control("Memo1"), 240, 175, RGB(249, 249, 249)), RGB(249, 249, 249));
    // This point lies where pnl1 sat (form y 187–369), so it proves the memo is painted over the
    // hidden panel.
    EXPECT_EQ(testsupport::PixelSettlingTo(control("Memo1"), 240, 340, RGB(249, 249, 249)), RGB(249, 249, 249));
    EXPECT_EQ(testsupport::PixelSettlingTo(control("GroupBox3"), 200, 140, face), face);
    EXPECT_EQ(testsupport::PixelSettlingTo(control("TableLocEdit"), 280, 8, face), face);

    // Sampled inside the button's border inset, where the caption is drawn in red.
    EXPECT_TRUE(testsupport::RectContainsColor(control("ExitBtn"), {4, 4, 71, 21}, RGB(255, 0, 0)));
    // The first 6x13 pixels hold the "0" glyph, which is expected in navy.
    EXPECT_TRUE(testsupport::RectContainsColor(control("FieldsLB"), {0, 0, 6, 13}, navy));
    EXPECT_TRUE(testsupport::RectContainsColor(control("TabLvlLB"), {0, 0, 6, 13}, navy));
}

}  // namespace
