/*
 * Checks the form-building controls on a fresh 300 by 200 form made in SetUp. It covers the form's
 * client size and frame style, auto-sizing of labels, and finding controls by handle and by a name
 * kept as a window property atom. It also covers click handlers and how their errors reach the
 * application, gauge percentages and progress-bar messages, memo line endings and length, combo
 * box items, and colour inheritance. Controls are made with new and given a parent, and the tests
 * keep only raw pointers to them.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "rtl/Application.h"
#include "rtl/Exceptions.h"
#include "rtl/forms/Button.h"
#include "rtl/forms/ComboBox.h"
#include "rtl/forms/Gauge.h"
#include "rtl/forms/Label.h"
#include "rtl/forms/Memo.h"
#include "rtl/forms/Panel.h"

namespace {

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        rtl::App().initialize();
        rtl::FormStyle style;
        style.caption = "test";
        style.clientWidth = 300;
        style.clientHeight = 200;
        form = std::make_unique<rtl::Form>("TestForm", rtl::WindowClass{"TTestForm", nullptr}, style);
    }
    // Clears the error handler a test may set, so a later test cannot call a lambda whose captured
    // locals are gone.
    void TearDown() override { rtl::App().onException = nullptr; }

    std::unique_ptr<rtl::Form> form;
};

TEST_F(ControlsTest, FormHasTheAskedClientSizeAndNoSizingOrMaximise) {
    RECT client;
    GetClientRect(form->handle(), &client);
    // The client area, not the outer window, has the asked size.
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    const LONG style = GetWindowLongA(form->handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
}

TEST_F(ControlsTest, AutoSizedLabelsKeepTheirAnchorEdge) {
    auto* left = new rtl::Label(form.get(), "Left", "Alias:", 10, 20);
    // For a right-aligned label, the x given, 71, is its right edge.
    auto* right = new rtl::Label(form.get(), "Right", "Campos:", 71, 40, rtl::Alignment::Right);
    const rtl::Bounds before = right->bounds();
    EXPECT_EQ(left->bounds().left, 10);
    EXPECT_EQ(before.left + before.width, 71);
    EXPECT_EQ(before.height, 13);  // one line of the 8-point font

    right->setText("Tam. registro:");
    const rtl::Bounds after = right->bounds();
    // Longer text grows the label to the left, while its right edge stays at 71.
    EXPECT_EQ(after.left + after.width, 71);
    EXPECT_GT(after.width, before.width);

    left->setText("");
    EXPECT_GT(left->bounds().width, 0);  // an empty label keeps a blank's width
}

TEST_F(ControlsTest, ControlsAreFoundByHandleAndByNamePropertyAtom) {
    auto* button = new rtl::Button(form.get(), "ExitBtn", "Sair", {8, 10, 75, 25});
    // Windows not made by this library, such as the desktop, give nullptr.
    EXPECT_EQ(rtl::Control::FromHandle(button->handle()), button);
    EXPECT_EQ(rtl::Control::FromHandle(GetDesktopWindow()), nullptr);
    // The control's name is stored as a global atom, and the window property holds that atom
    // number as its value.
    const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropA(button->handle(), rtl::Control::kNameProperty)));
    char name[64] = {};
    ASSERT_NE(GlobalGetAtomNameA(atom, name, sizeof name), 0u);
    EXPECT_STREQ(name, "ExitBtn");
    char className[64];
    GetClassNameA(button->handle(), className, sizeof className);
    EXPECT_STREQ(className, "TButton");
}

TEST_F(ControlsTest, ClickRunsTheHandlerAndEscapingErrorsReachTheApplication) {
    auto* button = new rtl::Button(form.get(), "Go", "Go", {8, 10, 75, 25});
    int clicks = 0;
    button->onClick = [&] { ++clicks; };
    button->click();
    EXPECT_EQ(clicks, 1);

    std::string caughtBy;
    std::string message;
    // The control's click catches an error escaping its handler and passes it here with the
    // control that raised it.
    rtl::App().onException = [&](rtl::Component* sender, std::exception_ptr error) {
        caughtBy = sender ? sender->name() : "";
        message = rtl::ExceptionMessage(error);
    };
    button->onClick = [] { throw rtl::EConvertError("bad number"); };
    button->click();
    EXPECT_EQ(caughtBy, "Go");
    EXPECT_EQ(message, "bad number");
}

TEST_F(ControlsTest, DisabledButtonIgnoresClicks) {
    auto* button = new rtl::Button(form.get(), "Verify", "Verificar", {8, 10, 78, 25});
    int clicks = 0;
    button->onClick = [&] { ++clicks; };
    button->setEnabled(false);
    EXPECT_FALSE(button->enabled());
    button->click();
    EXPECT_EQ(clicks, 0);
}

TEST_F(ControlsTest, GaugeComputesPercentAndAnswersProgressMessages) {
    auto* gauge = new rtl::Gauge(form.get(), "Gauge1", {40, 8, 177, 145});
    EXPECT_EQ(gauge->percentDone(), 0);
    gauge->setMaxValue(3);
    gauge->setProgress(1);
    // The percentage is progress * 100 / max, truncated: 1 * 100 / 3 gives 33.
    EXPECT_EQ(gauge->percentDone(), 33);
    gauge->setProgress(7);  // clamped to the range
    EXPECT_EQ(gauge->progress(), 3);
    EXPECT_EQ(gauge->percentDone(), 100);
    // The native progress bar holds the clamped position, 3; PBM_GETRANGE gives the upper limit 3
    // with FALSE and the lower limit 0 with TRUE.
    EXPECT_EQ(SendMessageA(gauge->handle(), PBM_GETPOS, 0, 0), 3);
    EXPECT_EQ(SendMessageA(gauge->handle(), PBM_GETRANGE, FALSE, 0), 3);
    EXPECT_EQ(SendMessageA(gauge->handle(), PBM_GETRANGE, TRUE, 0), 0);
    gauge->setMaxValue(0);  // an empty range shows nothing done
    // A zero range reports 0 percent instead of dividing by it.
    EXPECT_EQ(gauge->percentDone(), 0);
}

TEST_F(ControlsTest, MemoLinesEndWithCarriageReturnAndLineFeed) {
    auto* memo = new rtl::Memo(form.get(), "Memo1", {0, 0, 200, 100});
    memo->addLine("Verificação");
    memo->addLine("Ok");
    // addLine puts CRLF after every line, the last one included.
    EXPECT_EQ(memo->text(), "Verificação\r\nOk\r\n");
    memo->clear();
    EXPECT_EQ(memo->text(), "");
}

TEST_F(ControlsTest, MemoKeepsEveryLineFarBeyondTheEditControlsDefaultLimit) {
    auto* memo = new rtl::Memo(form.get(), "Memo1", {0, 0, 200, 100});
    std::string expected;
    for (int i = 0; i < 1500; ++i) {
        const std::string line = "Linha " + std::to_string(i) + ": Erro ao tentar mendorar a tabela.";
        memo->addLine(line);
        expected += line + "\r\n";
    }
    // 1500 lines of about 45 characters each pass 65536 characters, and every one must still come
    // back.
    ASSERT_GT(expected.size(), 65536u);
    EXPECT_EQ(memo->text(), expected);
}

TEST_F(ControlsTest, ComboBoxListsItemsWithNothingSelectedAtFirst) {
    auto* combo = new rtl::ComboBox(form.get(), "AliasCombo", 6, 31, 145);
    int changes = 0;
    combo->onChange = [&] { ++changes; };
    combo->add("ORVENTA");
    combo->add("ORVDADOS");
    EXPECT_EQ(combo->count(), 2);
    // A new combo box has no selection (-1), and an index past the end reads as an empty string.
    EXPECT_EQ(combo->itemIndex(), -1);
    EXPECT_EQ(combo->item(1), "ORVDADOS");
    EXPECT_EQ(combo->item(5), "");
    combo->setItemIndex(1);
    EXPECT_EQ(combo->itemIndex(), 1);
    EXPECT_EQ(combo->bounds().width, 145);
}

TEST_F(ControlsTest, ChildrenInheritColourUnlessSet) {
    form->setColor(rtl::clTeal);
    auto* panel = new rtl::Panel(form.get(), "Panel1", {0, 0, 50, 50}, rtl::Bevel::Raised);
    auto* label = new rtl::Label(panel, "Label1", "x", 0, 0);
    // A label without a colour of its own reports its parent's colour and follows later changes to
    // it.
    EXPECT_EQ(label->color(), rtl::clTeal);
    panel->setColor(rtl::clBtnFace);
    EXPECT_EQ(label->color(), rtl::clBtnFace);
    EXPECT_EQ(label->font().name, "MS Sans Serif");
}

}  // namespace
