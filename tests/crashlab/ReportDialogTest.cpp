/*
 * Launches the crash lab on a work folder of options, lets it fault, finds the report window by
 * its caption and drives its controls the way a user would. Each test then checks window texts and
 * visibility, the lab's exit code, or what reached the files in the work folder. WorkFolder writes
 * the options, Lab starts the process, and the dialog must be closed or the lab killed before
 * waitForExit can return. Controls are looked up by dialog item ID through Control, and the texts
 * the tests expect show which ID holds what.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "tests/crashlab/LabDialogs.h"
#include "tests/support/GuiDriver.h"

// The crash lab's report dialogs, driven from outside as a user would.
namespace {

using namespace labdialogs;

TEST(ReportDialog, CompactDialogShowsTheErrorAndItsOkLetsTheLabGoOn) {
    const std::string folder = WorkFolder("compact-ok", "DialogKind = 2\n");
    auto lab = Lab(folder, "read-av");
    // The assertion stops the test when no handle came back, so later lookups and clicks never go
    // to a null window.
    HWND dialog = WaitForCaption(*lab, "Error occurred");
    ASSERT_TRUE(dialog) << "no compact dialog";
    EXPECT_EQ(testsupport::Text(Control(dialog, 102)),
              "The application has encountered a problem. We are sorry for the inconvenience.");
    // Only the exception kind is checked, as a substring of item 103, and the whole text is
    // printed when it is missing.
    EXPECT_NE(testsupport::Text(Control(dialog, 103)).find("Access violation"), std::string::npos)
        << testsupport::Text(Control(dialog, 103));
    // No channel: nothing to send, so one button, and no end choice before
    // the fourth error.
    EXPECT_EQ(testsupport::Text(Control(dialog, 1001)), "&OK");
    // 1000 is the send button, 104 the end choice and 111 the e-mail box, as the texts checked in
    // the other tests show.
    EXPECT_FALSE(testsupport::Visible(Control(dialog, 1000)));
    EXPECT_FALSE(testsupport::Visible(Control(dialog, 104)));
    EXPECT_FALSE(testsupport::Visible(Control(dialog, 111)));
    testsupport::Screenshot(dialog, folder + "\\compact.png");
    // Exit code 0 after OK shows the lab carried on past the error and ended by itself rather than
    // being terminated.
    testsupport::Click(Control(dialog, 1001));
    ASSERT_TRUE(lab->waitForExit());
    EXPECT_EQ(lab->exitCode(), 0u);
}

// Both cases configure termination, so only the tick makes the difference between exit code 1 and
// 0.
TEST(ReportDialog, EndChoiceTerminatesOnlyWhenTicked) {
    const struct {
        const char* options;
        const char* choiceText;
        bool tick;
        DWORD exitCode;
    } cases[] = {
        {"TerminateButtonAction = 1\n", "Terminate application.", true, 1},
        {"TerminateButtonAction = 1\n", "Terminate application.", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.options) + (c.tick ? " ticked" : " not ticked"));
        // TerminateButtonAfter = 0 brings the end choice forward to the first error, so it is
        // already visible here.
        const std::string folder =
            WorkFolder("compact-end", std::string("DialogKind = 2\nTerminateButtonAfter = 0\n") + c.options);
        auto lab = Lab(folder, "read-av");
        HWND dialog = WaitForCaption(*lab, "Error occurred");
        ASSERT_TRUE(dialog);
        HWND choice = Control(dialog, 104);
        ASSERT_TRUE(testsupport::Visible(choice));
        EXPECT_EQ(testsupport::Text(choice), c.choiceText);
        if (c.tick) testsupport::Click(choice);
        // The wait makes sure the tick has registered before OK is pressed; in the unticked case
        // the lambda is true at once and nothing waits.
        testsupport::WaitUntil([&] { return !c.tick || SendMessageA(choice, BM_GETCHECK, 0, 0) == BST_CHECKED; },
                               kDialogWait);
        testsupport::Click(Control(dialog, 1001));
        ASSERT_TRUE(lab->waitForExit());
        EXPECT_EQ(lab->exitCode(), c.exitCode);
    }
}

// A channel makes the report sendable: the e-mail box is there, and an
// address it cannot be keeps the dialog open.
TEST(ReportDialog, InvalidEmailAddressIsRefusedAndAValidOneKept) {
    const std::string folder =
        WorkFolder("compact-email", "DialogKind = 2\nWebDelivery = 1\nWebAddress = http://127.0.0.1:9/\n");
    auto lab = Lab(folder, "read-av");
    HWND dialog = WaitForCaption(*lab, "Error occurred");
    ASSERT_TRUE(dialog);
    testsupport::Screenshot(dialog, folder + "\\email.png");
    EXPECT_TRUE(testsupport::Visible(Control(dialog, 1000)));
    EXPECT_EQ(testsupport::Text(Control(dialog, 1000)), "&Send Error Report");
    EXPECT_EQ(testsupport::Text(Control(dialog, 1001)), "&Don't Send");
    EXPECT_EQ(testsupport::Text(Control(dialog, 110)), "Email address (optional): ");
    HWND email = Control(dialog, 111);
    ASSERT_TRUE(testsupport::Visible(email));
    testsupport::TypeText(email, "ana@farmacia");
    testsupport::WaitUntil([&] { return testsupport::Text(email) == "ana@farmacia"; }, kDialogWait);
    // The address is validated even when the report is not sent: this one is refused, while the
    // same text with ".br" appended is accepted.
    testsupport::Click(Control(dialog, 1001));
    HWND refusal = WaitForCaption(*lab, "Error.");
    ASSERT_TRUE(refusal) << "no refusal";
    EXPECT_TRUE(testsupport::FindByText(refusal, "Invalid email."));
    // Posting IDOK closes the refusal box without moving focus, and the wait for it to vanish
    // comes before checking that the lab and its dialog are still there.
    PostMessageA(refusal, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !IsWindow(refusal); }, kDialogWait));
    EXPECT_TRUE(lab->running());
    EXPECT_TRUE(IsWindowVisible(dialog));

    // Typed text is added to what the box already holds, which the wait on the full address
    // confirms.
    testsupport::TypeText(email, ".br");
    testsupport::WaitUntil([&] { return testsupport::Text(email) == "ana@farmacia.br"; }, kDialogWait);
    testsupport::Click(Control(dialog, 1001));
    ASSERT_TRUE(lab->waitForExit());
    // The accepted address ends up in the ini file in the work folder even though the report was
    // never sent.
    EXPECT_NE(FileText(folder + "\\FaultraLog.ini").find("Email=ana@farmacia.br"), std::string::npos);
}

// The report is in the log while its dialog is open: a program ended from
// outside then (the task manager, a shut-down) keeps it.
TEST(ReportDialog, ReportIsStoredBeforeItsDialogShows) {
    // The options are empty; the compact dialog is asked for on the command line instead.
    const std::string folder = WorkFolder("stored-first", "");
    auto lab = Lab(folder, "read-av", " --dialog compact");
    HWND dialog = WaitForCaption(*lab, "Error occurred");
    ASSERT_TRUE(dialog) << "no compact dialog";
    // Killing the lab from outside leaves it no chance to write after the dialog, so a report in
    // the log must already have been there.
    lab->kill();
    ASSERT_TRUE(lab->waitForExit());
    const std::string log = FileText(folder + "\\lab.qxf");
    // Exactly one call stack header means the report was written once.
    EXPECT_EQ(Occurrences(log, "\r\nCall Stack Information:\r\n"), 1u) << log;
    EXPECT_NE(log.find("Access violation at address"), std::string::npos) << log;
}

// What the user types goes into the report the log holds already, not into
// a second one.
TEST(ReportDialog, StepsAndAddressGoIntoTheStoredReport) {
    // AskReproduceSteps is what makes item 109, the steps box, visible.
    const std::string folder =
        WorkFolder("answers-stored",
                   "DialogKind = 2\nLogFlags = SkipDuplicates AskReproduceSteps ModulesSections CpuSections\n"
                   "WebDelivery = 1\nWebAddress = http://127.0.0.1:9/\n");
    auto lab = Lab(folder, "read-av");
    HWND dialog = WaitForCaption(*lab, "Error occurred");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(testsupport::Visible(Control(dialog, 109)));
    testsupport::TypeText(Control(dialog, 109), "abri a tabela de clientes");
    testsupport::TypeText(Control(dialog, 111), "ana@farmacia.br");
    testsupport::WaitUntil([&] { return testsupport::Text(Control(dialog, 111)) == "ana@farmacia.br"; }, kDialogWait);
    testsupport::Click(Control(dialog, 1001));
    ASSERT_TRUE(lab->waitForExit());
    const std::string log = FileText(folder + "\\lab.qxf");
    EXPECT_EQ(Occurrences(log, "\r\nCall Stack Information:\r\n"), 1u) << log;
    EXPECT_NE(log.find("abri a tabela de clientes"), std::string::npos) << log;
    // The address appears as the value after a colon on its own line of the report.
    EXPECT_NE(log.find(": ana@farmacia.br\r\n"), std::string::npos) << log;
}

// Reads right and bottom as width and height, the form BoundsInParent is expected to give. The
// comparisons are strict, so touching rectangles do not overlap: {0,0,10,10} and {10,0,5,5} give
// 10 < 10 + 5 but not 10 < 0 + 10.
bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.left + b.right && b.left < a.left + a.right && a.top < b.top + b.bottom &&
           b.top < a.top + a.bottom;
}

// Mendora's options give the lab Mendora's dialogs, in Portuguese; no two
// of their visible controls take the same place.
TEST(ReportDialog, MendorasDialogsSpeakPortuguese) {
    // An empty read stops the test here instead of checking dialogs built without these options.
    const std::string mendora = FileText(MENDORA_OPTIONS);
    ASSERT_FALSE(mendora.empty());
    const struct {
        const char* name;
        const char* more;
        int firstControl;  // a control only that dialog has
        const char* firstText;
    } cases[] = {
        {"mendora-compact", "", 102, "O Mendora encontrou um problema. Pedimos desculpas pelo transtorno."},
        {"mendora-detailed", " --dialog detailed", 104, "&Detalhes >>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = WorkFolder(c.name, mendora + "\n");
        auto lab = Lab(folder, "read-av", c.more);
        HWND dialog = WaitForCaption(*lab, "Ocorreu um erro");
        ASSERT_TRUE(dialog) << "no dialog in Portuguese";
        EXPECT_EQ(testsupport::Text(Control(dialog, c.firstControl)), c.firstText);
        testsupport::Screenshot(dialog, folder + "\\" + c.name + ".png");
        std::vector<HWND> shown;
        // Only direct children of the dialog are compared, so controls nested inside another
        // control are not checked against it.
        for (HWND control : testsupport::Descendants(dialog))
            if (GetParent(control) == dialog && testsupport::Visible(control)) shown.push_back(control);
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(Overlap(testsupport::BoundsInParent(shown[i]), testsupport::BoundsInParent(shown[j])))
                    << GetDlgCtrlID(shown[i]) << " and " << GetDlgCtrlID(shown[j]);
        // The compact dialog is closed through 1001, the detailed one through its item 102.
        testsupport::Click(Control(dialog, c.firstControl == 102 ? 1001 : 102));
        ASSERT_TRUE(lab->waitForExit());
    }
}

TEST(ReportDialog, MessageBoxKindShowsTheMessage) {
    const std::string folder = WorkFolder("message-box", "DialogKind = 1\n");
    auto lab = Lab(folder, "lab-error");
    HWND box = WaitForCaption(*lab, "Error occurred");
    ASSERT_TRUE(box);
    // No item 102 shows this is not the compact dialog.
    EXPECT_FALSE(Control(box, 102));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(lab->waitForExit());
    EXPECT_EQ(lab->exitCode(), 0u);
}

TEST(ReportDialog, NoDialogKindLeavesNothingWaiting) {
    // With no dialog the lab must go on alone, and exit code 0 shows it was not terminated.
    const std::string folder = WorkFolder("no-dialog", "DialogKind = 0\nTerminateButtonAfter = 0\n");
    auto lab = Lab(folder, "read-av");
    // A dialog would wait for ever; the bound only leaves a busy machine time.
    ASSERT_TRUE(lab->waitForExit(20000));
    EXPECT_EQ(lab->exitCode(), 0u);
}

}  // namespace
