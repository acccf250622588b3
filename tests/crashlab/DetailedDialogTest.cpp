/*
 * Drives the lab's detailed error dialog from outside through window messages. Each test starts
 * the lab with an options text in a work folder and waits for the dialog by its caption. It then
 * reads and clicks controls and checks texts, visibility, tab pages, list rows, saved settings,
 * the clipboard and the lab's exit code. Tab pages are child dialogs inside the tab control, and
 * each switch brings a different page window, so the page is found again after every switch. Each
 * wait is a poll with a time limit, because the dialog runs in another process and handles posted
 * messages later.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "tests/crashlab/LabDialogs.h"
#include "tests/support/GuiDriver.h"
#include "tests/support/ListViewReader.h"

// The crash lab's detailed report dialog, driven from outside as a user
// would: its two modes, its six pages, its buttons and choices.
namespace {

using namespace labdialogs;
using Rows = std::vector<std::vector<std::string>>;

// Control identifiers in the dialog. The page view's 103 is looked up inside a page, not in the
// dialog, so it does not clash with kTerminate.
enum { kMessage = 101, kOk = 102, kTerminate = 103, kDetails = 104, kHelp = 105, kTabs = 1000 };
enum { kSendBox = 3000, kScreenshotBox = 4000, kCopyBox = 5000, kPageView = 103 };

// Options that check both boxes at start, show every choice and open the dialog with its details
// already shown.
constexpr const char* kOpenDetailed =
    "DialogFlags = SendCheckedAtStart ScreenshotCheckedAtStart ShowCopyChoice ShowDetailsControl OpenDetailed "
    "ShowSendChoice ShowScreenshotChoice\n";

// The page the tab control shows now.
HWND CurrentPage(HWND dialog) {
    HWND page = nullptr;
    // Polls until the tab control holds a dialog-class child that already has its page view, so a
    // page still being built is not returned. Gives null if the wait runs out.
    testsupport::WaitUntil(
        [&] {
            page = testsupport::FindByClass(Control(dialog, kTabs), "#32770");
            return page && GetDlgItem(page, kPageView);
        },
        kDialogWait);
    return page;
}

// Selects the tab right of the current one, as the arrow key does.
HWND NextPage(HWND dialog) {
    HWND before = CurrentPage(dialog);
    HWND tabs = Control(dialog, kTabs);
    // The arrow key is posted to the tab control, so the dialog switches pages as it would for a
    // user.
    PostMessageA(tabs, WM_KEYDOWN, VK_RIGHT, 0);
    HWND page = nullptr;
    testsupport::WaitUntil(
        [&] {
            page = CurrentPage(dialog);
            // A page counts only once it differs from the one before and still exists.
            return page && page != before && IsWindow(page);
        },
        kDialogWait);
    return page;
}

std::string PageText(HWND page) { return testsupport::Text(GetDlgItem(page, kPageView)); }

Rows PageRows(HWND page) { return testsupport::ListViewRows(GetDlgItem(page, kPageView)); }

// True when any row has the text in the given column; rows too short to have that column are
// skipped.
bool HasRowWith(const Rows& rows, size_t column, const std::string& text) {
    for (const auto& row : rows)
        if (row.size() > column && row[column] == text) return true;
    return false;
}

// Double-clicks the item, as a user opens it.
void DoubleClickItem(HWND list, int item) {
    const RECT bounds = testsupport::ListViewItemRect(list, item);
    // The point is 60 pixels in from the item's left edge and halfway down its height.
    const LPARAM at = MAKELPARAM(bounds.left + 60, (bounds.top + bounds.bottom) / 2);
    // This is the down, up, double-click, up sequence of a real double-click. Every message except
    // the ups says the left button is held.
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        PostMessageA(list, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
}

// The log is written just before the dialog shows, so that its time marks
// the end of the handling's work before the dialog.
FILETIME LogWriteTime(const std::string& folder) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // If the attributes cannot be read, data stays zeroed, so a missing log gives a zero write
    // time.
    GetFileAttributesExA((folder + "\\lab.qxf").c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

long long MillisecondsSince(const FILETIME& then) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const auto value = [](const FILETIME& t) {
        return (static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // FILETIME counts 100-nanosecond units, so dividing by 10000 gives milliseconds.
    return (value(now) - value(then)) / 10000;
}

TEST(DetailedDialog, OpensSmallAndItsDetailsShowTheReportPageByPage) {
    const std::string folder = WorkFolder("detailed-pages", "DialogKind = 3\n");
    auto lab = Lab(folder, "read-av");
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return GetFileAttributesA((folder + "\\lab.qxf").c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000));
    HWND dialog = WaitForCaption(*lab, "Error occurred");
    ASSERT_TRUE(dialog) << "no detailed dialog";
    // The dialog must appear within a second of the log being written.
    EXPECT_LT(MillisecondsSince(LogWriteTime(folder)), 1000) << "the dialog came late";

    // Small first: the message, OK, Details and the copy choice; no
    // channel, so nothing to send.
    EXPECT_NE(testsupport::Text(Control(dialog, kMessage)).find("Access violation"), std::string::npos);
    EXPECT_FALSE(testsupport::Visible(Control(dialog, kTabs)));
    EXPECT_EQ(testsupport::Text(Control(dialog, kOk)), "&OK");
    EXPECT_EQ(testsupport::Text(Control(dialog, kDetails)), "&Details >>");
    EXPECT_TRUE(testsupport::Visible(Control(dialog, kCopyBox)));
    EXPECT_EQ(testsupport::Text(Control(dialog, kCopyBox)), "&Copy to Clipboard");
    // With no delivery channel, Terminate, Help and the send and screenshot boxes stay hidden in
    // the small mode.
    for (int hidden : {int(kTerminate), int(kHelp), int(kSendBox), int(kScreenshotBox)})
        EXPECT_FALSE(testsupport::Visible(Control(dialog, hidden))) << hidden;
    std::vector<int> stops;
    for (HWND stop : testsupport::TabStops(dialog))
        if (testsupport::Visible(stop)) stops.push_back(GetDlgCtrlID(stop));
    EXPECT_EQ(stops, (std::vector<int>{kOk, kDetails, kCopyBox}));
    testsupport::Screenshot(dialog, folder + "\\detailed-small.png");

    testsupport::Click(Control(dialog, kDetails));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::Visible(Control(dialog, kTabs)); }, kDialogWait));
    EXPECT_EQ(testsupport::Text(Control(dialog, kDetails)), "<< &Details");
    EXPECT_EQ(testsupport::Text(Control(dialog, kMessage)),
              "An error has occurred during program execution.\r\n"
              "Please read the following information for further details.");
    // Six pages, with the first one selected.
    EXPECT_EQ(SendMessageA(Control(dialog, kTabs), TCM_GETITEMCOUNT, 0, 0), 6);
    EXPECT_EQ(SendMessageA(Control(dialog, kTabs), TCM_GETCURSEL, 0, 0), 0);

    HWND page = CurrentPage(dialog);
    ASSERT_TRUE(page);
    // Control 102 on each page holds the page title.
    EXPECT_EQ(testsupport::Text(GetDlgItem(page, 102)), "General Information");
    const std::string general = PageText(page);
    EXPECT_NE(general.find("Exception:"), std::string::npos) << general;
    EXPECT_NE(general.find("Access violation at address"), std::string::npos) << general;
    testsupport::Screenshot(dialog, folder + "\\page-general.png");

    // The call stack: one group per thread, the exception thread's first,
    // which folds to its header and unfolds again.
    page = NextPage(dialog);
    ASSERT_TRUE(page);
    EXPECT_EQ(testsupport::Text(GetDlgItem(page, 102)), "Call Stack Information");
    const Rows stack = PageRows(page);
    ASSERT_FALSE(stack.empty());
    EXPECT_EQ(stack[0][0].rfind("Exception Thread: ID=", 0), 0u) << stack[0][0];
    std::vector<size_t> groups;
    for (size_t i = 0; i < stack.size(); ++i)
        if (stack[i][0].find("Thread: ID=") != std::string::npos) groups.push_back(i);
    // The lab's faulting thread, and the stack of the thread that started
    // it, nested in its group.
    ASSERT_GE(groups.size(), 2u);
    // The second group is the thread that started the faulting one, indented under it.
    EXPECT_NE(stack[groups[1]][0].find("Calling Thread: ID="), std::string::npos) << stack[groups[1]][0];
    EXPECT_EQ(stack[groups[1]][0][0], ' ') << "nested, so indented";
    for (size_t g = 1; g < groups.size(); ++g)
        EXPECT_EQ(stack[groups[g]][0].find("Exception Thread"), std::string::npos) << "only one exception thread";
    EXPECT_TRUE(HasRowWith(stack, 1, "FaultraLab.exe"));
    testsupport::Screenshot(dialog, folder + "\\page-callstack.png");

    // Folding the nested group hides its rows; folding the outer one hides
    // everything to the end of the thread; unfolding the outer one brings
    // back its rows and the nested group still folded.
    HWND list = GetDlgItem(page, kPageView);
    // The nested group runs to the next group header, or to the end if there is none. For example,
    // groups at 0, 5 and 9 in 12 rows give nestedEnd 9 and nestedRows 3.
    const size_t nestedEnd = groups.size() > 2 ? groups[2] : stack.size();
    const size_t nestedRows = nestedEnd - groups[1] - 1;
    // Folding the nested header hides its rows; in that example 3 rows go, leaving 9.
    DoubleClickItem(list, static_cast<int>(groups[1]));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return PageRows(page).size() == stack.size() - nestedRows; }, kDialogWait))
        << PageRows(page).size() << " rows of " << stack.size();
    testsupport::Screenshot(dialog, folder + "\\page-callstack-folded.png");
    // Folding the outer header hides everything up to the next thread's group. In the example 12 -
    // 9 + 1 leaves 4 rows: the header and rows 9 to 11.
    DoubleClickItem(list, 0);
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return PageRows(page).size() == stack.size() - nestedEnd + 1; }, kDialogWait))
        << PageRows(page).size() << " rows of " << stack.size();
    // Unfolding the outer group brings back 9 rows in the example, with the nested group still
    // folded.
    DoubleClickItem(list, 0);
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return PageRows(page).size() == stack.size() - nestedRows; }, kDialogWait));
    const Rows refolded = PageRows(page);
    // Folding leaves the nested header row itself unchanged.
    EXPECT_EQ(refolded[groups[1]], stack[groups[1]]);
    DoubleClickItem(list, static_cast<int>(groups[1]));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return PageRows(page) == stack; }, kDialogWait));

    page = NextPage(dialog);
    ASSERT_TRUE(page);
    const Rows modules = PageRows(page);
    EXPECT_TRUE(HasRowWith(modules, 1, "FaultraLab.exe"));
    EXPECT_TRUE(HasRowWith(modules, 1, "kernel32.dll"));
    ASSERT_FALSE(modules.empty());
    // Seven columns, the first being the module handle.
    EXPECT_EQ(modules[0].size(), 7u);
    EXPECT_EQ(modules[0][0].size(), 8u) << "the handle in 8 hex digits";
    testsupport::Screenshot(dialog, folder + "\\page-modules.png");

    page = NextPage(dialog);
    ASSERT_TRUE(page);
    const Rows processes = PageRows(page);
    EXPECT_TRUE(HasRowWith(processes, 1, "FaultraLab.exe"));
    // The processes list must include the lab's own process id.
    EXPECT_TRUE(HasRowWith(processes, 0, std::to_string(lab->pid())));
    testsupport::Screenshot(dialog, folder + "\\page-processes.png");

    page = NextPage(dialog);
    ASSERT_TRUE(page);
    EXPECT_EQ(testsupport::Text(GetDlgItem(page, 102)), "Assembler Information");
    EXPECT_FALSE(PageText(page).empty());
    testsupport::Screenshot(dialog, folder + "\\page-assembler.png");

    page = NextPage(dialog);
    ASSERT_TRUE(page);
    EXPECT_EQ(testsupport::Text(GetDlgItem(page, 102)), "CPU Information");
    EXPECT_NE(PageText(page).find("EAX"), std::string::npos) << PageText(page);
    testsupport::Screenshot(dialog, folder + "\\page-cpu.png");

    // OK closes the dialog, and the lab goes on to end with code 0.
    testsupport::Click(Control(dialog, kOk));
    ASSERT_TRUE(lab->waitForExit());
    EXPECT_EQ(lab->exitCode(), 0u);
}

// The compact dialog's "click here." gives way to the detailed dialog,
// which opens with its details and without the button that hides them.
TEST(DetailedDialog, ClickHereInTheCompactDialogOpensIt) {
    const std::string folder = WorkFolder("click-here", "DialogKind = 2\n");
    auto lab = Lab(folder, "read-av");
    HWND compact = WaitForCaption(*lab, "Error occurred");
    ASSERT_TRUE(compact);
    HWND lead = Control(compact, 107);
    ASSERT_TRUE(testsupport::Visible(lead));
    EXPECT_EQ(testsupport::Text(lead), "To see what data the error report contains, ");
    const RECT bounds = testsupport::BoundsInParent(lead);  // left, top, width, height
    // bounds.right holds the width here, so the point is 8 pixels past the right end of the lead
    // text and 6 pixels below its top.
    const LPARAM link = MAKELPARAM(bounds.left + bounds.right + 8, bounds.top + 6);
    // The move comes first so the dialog sees the pointer there before the button comes up.
    PostMessageA(compact, WM_MOUSEMOVE, 0, link);
    PostMessageA(compact, WM_LBUTTONUP, 0, link);
    HWND detailed = nullptr;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            // Short 50 ms waits inside the outer poll keep the loop looking until a dialog with
            // visible tabs turns up.
            detailed = WaitForCaption(*lab, "Error occurred", 50);
            return detailed && Control(detailed, kTabs) && testsupport::Visible(Control(detailed, kTabs));
        },
        kDialogWait));
    EXPECT_FALSE(IsWindow(compact));
    // The detailed dialog opened this way shows no Details button.
    EXPECT_FALSE(testsupport::Visible(Control(detailed, kDetails)));
    testsupport::Click(Control(detailed, kOk));
    ASSERT_TRUE(lab->waitForExit());
    EXPECT_EQ(lab->exitCode(), 0u);
}

// Where the user left the dialog, and how large, holds for the next error.
TEST(DetailedDialog, PlacementIsRememberedForTheNextError) {
    const std::string folder = WorkFolder("placement", std::string("DialogKind = 3\n") + kOpenDetailed);
    {
        auto lab = Lab(folder, "read-av");
        HWND dialog = WaitForCaption(*lab, "Error occurred");
        ASSERT_TRUE(dialog);
        // Moves the dialog to 40,50 with a size of 700 by 430. The wait below confirms the move
        // took effect before OK saves the placement.
        SetWindowPos(dialog, nullptr, 40, 50, 700, 430, SWP_NOZORDER);
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] {
                RECT r{};
                GetWindowRect(dialog, &r);
                return r.left == 40 && r.right - r.left == 700;
            },
            kDialogWait));
        testsupport::Click(Control(dialog, kOk));
        ASSERT_TRUE(lab->waitForExit());
    }
    const std::string settings = FileText(folder + "\\FaultraLog.ini");
    EXPECT_NE(settings.find("Left=40\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Width=700\r\n"), std::string::npos) << settings;
    // The settings file also records the window state.
    EXPECT_NE(settings.find("WindowsState=1\r\n"), std::string::npos) << settings;
    // A second lab in the same folder reads the saved settings back.
    auto lab = Lab(folder, "read-av");
    HWND dialog = WaitForCaption(*lab, "Error occurred");
    ASSERT_TRUE(dialog);
    RECT r{};
    // Waits for the width, since the dialog may show before it restores its placement.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            GetWindowRect(dialog, &r);
            return r.right - r.left == 700;
        },
        kDialogWait));
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.bottom - r.top, 430);
    testsupport::Click(Control(dialog, kOk));
    ASSERT_TRUE(lab->waitForExit());
}

// Left alone, the dialog closes after its seconds and the lab goes on; a
// click starts the count again.
TEST(DetailedDialog, ClosesItselfAfterItsSecondsWithoutTheUser) {
    const std::string folder = WorkFolder("auto-close", "DialogKind = 3\nDialogAutoCloseSecs = 2\n");
    auto lab = Lab(folder, "read-av");
    HWND dialog = WaitForCaption(*lab, "Error occurred");
    ASSERT_TRUE(dialog);
    const DWORD shown = GetTickCount();
    // The click at 1.2 s restarts the 2 s count, so the dialog closes no sooner than about 3.2 s
    // after it showed. The 2900 ms bound below leaves room for timing.
    Sleep(1200);
    PostMessageA(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 20));
    PostMessageA(dialog, WM_LBUTTONUP, 0, MAKELPARAM(200, 20));
    ASSERT_TRUE(lab->waitForExit(10000));
    EXPECT_GE(GetTickCount() - shown, 2900u) << "the click started the count again";
    // After the dialog closes by itself, the lab carries on and ends with code 0.
    EXPECT_EQ(lab->exitCode(), 0u);
}

// The terminate button ends the lab; the restart button ends it and starts
// it again, with the same command line (so the new lab fails the same way).
TEST(DetailedDialog, TerminateAndRestartButtonsEndTheLab) {
    const struct {
        int action;
        const char* caption;
    } cases[] = {{1, "&Terminate"}, {2, "&Restart"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // TerminateButtonAfter = 0 shows the button at once; action 1 terminates and action 2
        // restarts.
        const std::string folder = WorkFolder(
            "end-buttons",
            "DialogKind = 3\nTerminateButtonAfter = 0\nTerminateButtonAction = " + std::to_string(c.action) + "\n");
        auto lab = Lab(folder, "read-av");
        HWND dialog = WaitForCaption(*lab, "Error occurred");
        ASSERT_TRUE(dialog);
        HWND button = Control(dialog, kTerminate);
        ASSERT_TRUE(testsupport::Visible(button));
        EXPECT_EQ(testsupport::Text(button), c.caption);
        testsupport::Click(button);
        ASSERT_TRUE(lab->waitForExit());
        // Both buttons end the lab with code 1.
        EXPECT_EQ(lab->exitCode(), 1u);
        const DWORD ended = lab->pid();
        // Looks only at processes other than the ended one, for up to 1.5 s. A dialog there means
        // a new lab started and failed the same way.
        HWND again = WaitForCaption([ended](DWORD pid) { return pid != ended; }, "Error occurred", 1500);
        EXPECT_EQ(again != nullptr, c.action == 2) << "a new lab with its dialog";
        if (!again) continue;
        DWORD pid = 0;
        GetWindowThreadProcessId(again, &pid);
        HANDLE restarted = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
        ASSERT_TRUE(restarted);
        // The test ends the restarted lab itself so it does not outlive the test.
        TerminateProcess(restarted, 0);
        WaitForSingleObject(restarted, 5000);
        CloseHandle(restarted);
    }
}

std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        // The text is copied into the string before the memory is unlocked.
        text = static_cast<const char*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

TEST(DetailedDialog, CopyChoicePutsTheReportOnTheClipboard) {
    const std::string folder = WorkFolder("copy", "DialogKind = 3\n");
    // The clipboard is emptied first so that text left from before cannot pass the check.
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    auto lab = Lab(folder, "read-av");
    HWND dialog = WaitForCaption(*lab, "Error occurred");
    ASSERT_TRUE(dialog);
    HWND copy = Control(dialog, kCopyBox);
    // The copy box starts unchecked under these options.
    EXPECT_EQ(SendMessageA(copy, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    testsupport::Click(copy);
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return SendMessageA(copy, BM_GETCHECK, 0, 0) == BST_CHECKED; }, kDialogWait));
    testsupport::Click(Control(dialog, kOk));
    ASSERT_TRUE(lab->waitForExit());
    const std::string copied = ClipboardText();
    EXPECT_NE(copied.find("Access violation at address"), std::string::npos) << copied;
    EXPECT_NE(copied.find("Call Stack Information:"), std::string::npos);
}

// With a channel the send and screenshot choices are offered, checked as
// the options say; the screenshot can be chosen only with the sending.
TEST(DetailedDialog, SendAndScreenshotChoicesGoTogether) {
    const std::string folder =
        WorkFolder("send-choice", "DialogKind = 3\nWebDelivery = 1\nWebAddress = http://127.0.0.1:9/\n");
    auto lab = Lab(folder, "read-av");
    HWND dialog = WaitForCaption(*lab, "Error occurred");
    ASSERT_TRUE(dialog);
    HWND send = Control(dialog, kSendBox);
    HWND screenshot = Control(dialog, kScreenshotBox);
    ASSERT_TRUE(testsupport::Visible(send));
    ASSERT_TRUE(testsupport::Visible(screenshot));
    EXPECT_EQ(testsupport::Text(send), "&Send this error via Internet");
    EXPECT_EQ(testsupport::Text(screenshot), "&Attach a Screenshot image");
    EXPECT_EQ(SendMessageA(send, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(screenshot, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(testsupport::Enabled(screenshot));
    testsupport::Screenshot(dialog, folder + "\\send-choice.png");
    testsupport::Click(send);
    // Unchecking send disables the screenshot box, and checking it again enables it.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !testsupport::Enabled(screenshot); }, kDialogWait));
    testsupport::Click(send);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::Enabled(screenshot); }, kDialogWait));
    // Esc sends nothing, whatever the boxes say.
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(lab->waitForExit());
    EXPECT_EQ(lab->exitCode(), 0u);
}

// After the detailed dialog the steps that led to the error are asked for,
// and go into the report the log holds.
TEST(DetailedDialog, RequestForTheStepsFollowsIt) {
    const std::string folder = WorkFolder(
        "request", "DialogKind = 3\nLogFlags = SkipDuplicates AskReproduceSteps ModulesSections CpuSections\n");
    auto lab = Lab(folder, "read-av");
    HWND dialog = WaitForCaption(*lab, "Error occurred");
    ASSERT_TRUE(dialog);
    testsupport::Click(Control(dialog, kOk));
    HWND request = WaitForCaption(*lab, "Request");
    ASSERT_TRUE(request) << "no request";
    EXPECT_EQ(testsupport::Text(Control(request, 100)), "Please describe the steps to reproduce the error:");
    // The request's cancel button carries the caption &OK, so clicking it accepts the typed text.
    EXPECT_EQ(testsupport::Text(Control(request, IDCANCEL)), "&OK");
    testsupport::Screenshot(request, folder + "\\request.png");
    testsupport::TypeText(Control(request, 101), "abri o cadastro");
    // Waits for the typed text to arrive before the button is pressed.
    testsupport::WaitUntil([&] { return testsupport::Text(Control(request, 101)) == "abri o cadastro"; }, kDialogWait);
    testsupport::Click(Control(request, IDCANCEL));
    ASSERT_TRUE(lab->waitForExit());
    const std::string log = FileText(folder + "\\lab.qxf");
    // The log must hold exactly one call stack section, so adding the steps leaves one report, not
    // two.
    EXPECT_EQ(Occurrences(log, "\r\nCall Stack Information:\r\n"), 1u);
    EXPECT_NE(log.find("Request:"), std::string::npos) << log.substr(0, 3000);
    EXPECT_NE(log.find("abri o cadastro"), std::string::npos);
}

}  // namespace
