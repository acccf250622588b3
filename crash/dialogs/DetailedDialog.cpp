/*
 * Builds and runs a modal crash dialog that has two forms. The compact form shows the message, the
 * buttons and the check boxes. The detailed form is resizable and adds a tab control of pages.
 * RunDetailedDialog passes a DetailedDialog state struct through DialogBoxParamA, and the
 * procedure stores it in DWLP_USER on WM_INITDIALOG so that every later message can read it back.
 * Initialize fills in the texts, check boxes and tabs, then ApplyMode sizes the window for the
 * current form, and Layout places the controls again on each WM_SIZE. On WM_DESTROY, Ending copies
 * the check boxes into the exception's choices and options and saves the detailed geometry, and
 * the run returns whether the dialog was ever painted.
 */
#include "crash/dialogs/DetailedDialog.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>

#include "base/ModuleAddress.h"
#include "base/PlainText.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/dialogs/DialogFonts.h"
#include "crash/dialogs/DialogGeometry.h"
#include "crash/dialogs/DialogPages.h"
#include "crash/dialogs/DialogServices.h"
#include "crash/dialogs/DialogTimers.h"
#include "crash/dialogs/TextMeasure.h"
#include "crash/dialogs/TransparentBitmap.h"

namespace faultra {
namespace {

// Identifiers looked up with GetDlgItem in the dialog loaded from the "QX_DIALOG" resource.
enum Control {
    kMessage = 101,
    kOk = 102,
    kTerminate = 103,
    kDetails = 104,
    kHelp = 105,
    kTabs = 1000,
    kSeparator = 2000,
    kSendBox = 3000,
    kScreenshotBox = 4000,
    kCopyBox = 5000,
};

// Indexes passed to options.GetText for each caption, button and check box.
enum Text {
    kCaption = 3,
    kDetailedMessage = 4,
    kOkText = 17,
    kTerminateText = 18,
    kRestartText = 19,
    kDetailsText = 20,
    kHelpText = 21,
    kSendText = 22,
    kScreenshotText = 23,
    kCopyText = 24,
    kSupportLinkText = 25,
};

// GetText indexes of the tab captions, one per DialogPage in page order; only pages that PageTabs
// reports as shown get a tab.
constexpr int kTabTexts[kDialogPageCount] = {5, 7, 9, 11, 13, 15};

// The client area the layout is measured from, and its tab control.
constexpr int kReferenceWidth = 466;
constexpr int kReferenceHeight = 252;
constexpr int kTabWidth = 451;
constexpr int kTabHeight = 131;
constexpr int kMessageWidth = 410;
// Cap on the compact window's width, frames included; CompactMessageSize subtracts the allowance
// from it to get the cap on the text width.
constexpr int kCompactMaximumWidth = 640;

// State of one dialog run, living on RunDetailedDialog's stack; it outlives every message because
// DialogBoxParamA returns only after WM_DESTROY.
struct DetailedDialog {
    ExceptionBeingHandled& exception;
    TFaultraModuleOptionsEx& options;
    DialogFonts& fonts;
    const bool forceDetailed;
    HWND window = nullptr;
    std::unique_ptr<TDialogPages> pages;
    PageTabs tabs{};
    bool detailedMode = false;
    bool shown = false;
    bool sendAvailable = false;
    bool screenshotAvailable = false;
    bool copyAvailable = false;
    bool supportLinkShown = false;
    // Pixels reserved below the buttons for the check boxes and the link: 0, 20 or 34, from
    // BottomArea.
    int bottomArea = 0;
    RECT workArea{};
    TDialogTimers timers;
    HBITMAP errorSign = nullptr;
    // Client rectangle of the support link, set by Layout and used by both Paint and the mouse hit
    // tests.
    RECT link{};
    bool hovering = false;
    // Cleared only by Cancel, so that Ending then reports send and copy as false whatever the
    // boxes show.
    bool sendChosen = true;
    bool copyChosen = true;
    DialogGeometry geometry;
    // Set once geometry holds a detailed-form size worth saving; until then SaveGeometry writes
    // nothing.
    bool geometryRemembered = false;
};

// Sets or clears one bit; for example, flags 5 with bit 2 off gives mask 4 and a result of 5 & ~4
// = 1.
uint16_t WithBit(uint16_t flags, int bit, bool on) {
    const uint16_t mask = static_cast<uint16_t>(1u << bit);
    return static_cast<uint16_t>(on ? flags | mask : flags & ~mask);
}

HWND Item(const DetailedDialog& d, int id) { return GetDlgItem(d.window, id); }

bool Checked(const DetailedDialog& d, int id) { return IsDlgButtonChecked(d.window, id) == BST_CHECKED; }

// Shown only when the button has an action and this process has handled more exceptions than
// TerminateButtonAfter; with an after value of 1, handledInProcess must be at least 2.
bool TerminateShown(const DetailedDialog& d) {
    return d.options.TerminateButtonAction() != 0 && d.options.TerminateButtonAfter() < d.exception.handledInProcess;
}

// Hidden when the detailed form was forced, so the user cannot switch back to the compact form.
bool DetailsShown(const DetailedDialog& d) {
    return HasBit(d.options.DialogFlags(), ShowDetailsControl) && !d.forceDetailed;
}

std::string WithoutAmpersands(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    return text;
}

// All buttons share one width: the widest caption with its mnemonic ampersands removed, plus the
// width of an "O" as padding, and never under 75 pixels.
int ButtonWidth(const DetailedDialog& d) {
    int widest = 75;
    for (int text : {kOkText, kTerminateText, kRestartText, kDetailsText, kHelpText})
        widest = std::max(widest, TextWidth(d.fonts.normal, WithoutAmpersands(d.options.GetText(text)) + "O"));
    return widest;
}

// The check boxes and the support link take the area under the buttons.
int BottomArea(const DetailedDialog& d) {
    const bool send = d.sendAvailable;
    const bool screenshot = d.screenshotAvailable;
    const bool copy = d.copyAvailable;
    const bool link = d.supportLinkShown;
    if (!send && !screenshot && !copy && !link) return 0;
    if ((send && screenshot) || (copy && link)) return 34;
    return 20;
}

// Sizes are measured against the 466x252 reference client area; dW and dH are the growth beyond
// it, and the tab control absorbs that growth. For a 566x352 client the tab control is 451+100+7 =
// 558 wide.
void Layout(DetailedDialog& d) {
    RECT client{};
    GetClientRect(d.window, &client);
    const int w = client.right;
    const int h = client.bottom;
    const int dW = w - kReferenceWidth;
    const int dH = h - kReferenceHeight;
    MoveWindow(Item(d, kTabs), 4, 52, kTabWidth + dW + 7, kTabHeight + dH - d.bottomArea + 31, FALSE);
    if (d.detailedMode) MoveWindow(Item(d, kMessage), 48, 8, kMessageWidth + dW, 42, FALSE);
    const int b = ButtonWidth(d);
    // The button row sits 32 pixels above the reserved bottom area.
    const int y = h - d.bottomArea - 32;
    const bool terminate = TerminateShown(d);
    const bool help = HasBit(d.options.DialogFlags(), ShowHelpButton);
    MoveWindow(Item(d, kTerminate), 5, y, b, 25, FALSE);
    ShowWindow(Item(d, kTerminate), terminate ? SW_SHOW : SW_HIDE);
    // Help follows Terminate when Terminate is shown. OK is centred but moves right of Help if
    // they would overlap: with w=340 and b=75, OK sits at 132, while Help at 88 ends at 163, so OK
    // moves to 171.
    const int helpX = terminate ? b + 13 : 5;
    MoveWindow(Item(d, kHelp), helpX, y, b, 25, FALSE);
    int okX = (w - b) / 2;
    if (help && helpX + b >= okX) okX = helpX + b + 8;
    MoveWindow(Item(d, kOk), okX, y, b, 25, FALSE);
    MoveWindow(Item(d, kDetails), w - b - 5, y, b, 25, FALSE);
    ShowWindow(Item(d, kDetails), DetailsShown(d) ? SW_SHOW : SW_HIDE);
    // Send takes the left half and Copy the right half; Screenshot sits on the second row,
    // indented under Send.
    const int half = (w - 8) / 2;
    MoveWindow(Item(d, kSendBox), 4, y + 34, half, 16, FALSE);
    MoveWindow(Item(d, kCopyBox), w - half - 4, y + 34, half, 16, FALSE);
    MoveWindow(Item(d, kScreenshotBox), 23, y + 50, w / 2, 16, FALSE);
    ShowWindow(Item(d, kSeparator), SW_HIDE);
    const std::string linkText = d.options.GetText(kSupportLinkText);
    const int linkWidth = TextWidth(d.fonts.linkBold, linkText);
    // The link moves below the Copy box when that box is visible, and otherwise shares its row.
    const int linkTop = y + 34 + (IsWindowVisible(Item(d, kCopyBox)) ? 16 : 0);
    d.link = {w - 4 - linkWidth, linkTop, w - 4, linkTop + 13};

    // Records the ShowWindow codes for minimized, maximized and normal. A normal detailed size is
    // stored without bottomArea because ApplyMode adds it back; compact sizes are never recorded.
    if (IsIconic(d.window)) {
        d.geometry.showState = 6;
    } else if (IsZoomed(d.window)) {
        d.geometry.showState = 3;
    } else if (d.detailedMode) {
        RECT outer{};
        GetWindowRect(d.window, &outer);
        d.geometry.showState = 1;
        d.geometry.width = outer.right - outer.left;
        d.geometry.height = outer.bottom - outer.top - d.bottomArea;
        d.geometryRemembered = true;
    }
    // pages is still null when the zero-size move at the start of Initialize sends WM_SIZE, so the
    // check is needed.
    if (d.pages) d.pages->Place();
    InvalidateRect(d.window, nullptr, TRUE);
}

void SaveGeometry(const DetailedDialog& d) {
    if (d.geometryRemembered) SaveDialogGeometry(d.geometry);
}

// The height of the message's lines wrapped at the widest width the
// compact dialog allows, and the width they need.
SIZE CompactMessageSize(const DetailedDialog& d, int allowance) {
    const std::string message =
        ShownMessage(d.exception) + "\r\n" + d.options.GetText(kSendText) + "    " + d.options.GetText(kCopyText);
    const int lineHeight = LineHeight(d.fonts.normal);
    const int cap = kCompactMaximumWidth - allowance;
    int widest = 0;
    int height = 0;
    size_t start = 0;
    // Using <= means a trailing CRLF still yields a final empty line; start then passes the size
    // and the loop ends.
    while (start <= message.size()) {
        size_t end = message.find("\r\n", start);
        if (end == std::string::npos) end = message.size();
        std::string line = message.substr(start, end - start);
        if (line.empty()) line = " ";
        const int width = TextWidth(d.fonts.normal, line);
        if (width > widest) {
            widest = width + 16;
            if (widest > cap) {
                widest = cap;
                height += ((width - cap + 16) / cap + 1) * lineHeight;
            }
        }
        height += lineHeight;
        start = end + 2;
    }
    return {widest, height};
}

void ApplyMode(DetailedDialog& d) {
    if (!d.shown) {
        ShowWindow(d.window, SW_SHOW);
        d.shown = true;
    }
    // Only the detailed form gets a sizing frame and a maximize box.
    LONG style = GetWindowLongA(d.window, GWL_STYLE);
    style = d.detailedMode ? style | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_SYSMENU
                           : style & ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
    SetWindowLongA(d.window, GWL_STYLE, style);
    const std::string details = d.options.GetText(kDetailsText);
    SetDlgItemTextA(d.window, kDetails, (d.detailedMode ? "<< " + details : details + " >>").c_str());
    const RECT& area = d.workArea;
    if (d.detailedMode) {
        SetDlgItemTextA(d.window, kMessage, d.options.GetText(kDetailedMessage).c_str());
        // The saved geometry is read relative to the work area, and bottomArea is added back to
        // its height.
        d.geometry = ReadDialogGeometry(area, d.bottomArea);
        ShowWindow(Item(d, kTabs), SW_SHOW);
        // Relies on Initialize having created pages before its first call here.
        ShowWindow(d.pages->Current(), SW_SHOW);
        SetWindowPos(d.window, nullptr, d.geometry.left, d.geometry.top, d.geometry.width,
                     d.geometry.height + d.bottomArea, SWP_NOZORDER | SWP_FRAMECHANGED);
        if (d.geometry.showState == 3) ShowWindow(d.window, SW_MAXIMIZE);
        d.geometryRemembered = true;
    } else {
        SetDlgItemTextA(d.window, kMessage, ShownMessage(d.exception).c_str());
        // The allowance is both side frames plus a fixed 58 pixels beside the text.
        const int allowance = 2 * GetSystemMetrics(SM_CXFRAME) + 58;
        const SIZE text = CompactMessageSize(d, allowance);
        // The compact window is never narrower than 340 pixels.
        const int width = std::max<int>(text.cx + allowance, 340);
        MoveWindow(Item(d, kMessage), 48, 8, width - allowance, text.cy, FALSE);
        // Only text taller than 39 pixels grows the window; a text height of 65 adds 26.
        const int extra = std::max<int>(text.cy - 39, 0);
        const int height = extra + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + 86;
        // The compact window is centred in the active work area.
        const int left = area.left + (area.right - area.left - width) / 2;
        const int top = area.top + (area.bottom - area.top - height) / 2;
        ShowWindow(Item(d, kTabs), SW_HIDE);
        SetWindowPos(d.window, nullptr, left, top, width, height + d.bottomArea, SWP_NOZORDER | SWP_FRAMECHANGED);
    }
    Layout(d);
}

// The order matters here: bottomArea must be known before ApplyMode and Layout use it, and the
// pages must exist before ApplyMode shows the current page.
void Initialize(DetailedDialog& d) {
    const TFaultraModuleOptionsEx& options = d.options;
    const uint16_t flags = options.DialogFlags();
    // Zero size keeps the window from showing at its template size before ApplyMode places it.
    MoveWindow(d.window, 0, 0, 0, 0, FALSE);
    SetWindowLongA(d.window, GWL_EXSTYLE, GetWindowLongA(d.window, GWL_EXSTYLE) & ~WS_EX_TOOLWINDOW);
    if (HasBit(flags, TopMost)) SetWindowPos(d.window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    d.workArea = ActiveWorkArea();
    d.sendAvailable = SendAvailable(d.exception);
    d.screenshotAvailable =
        HasBit(options.SendFlags(), AttachScreenshot) && d.sendAvailable && HasBit(flags, ShowScreenshotChoice);
    d.copyAvailable = HasBit(flags, ShowCopyChoice);
    d.supportLinkShown = !base::Trimmed(options.SupportPage()).empty();
    d.bottomArea = BottomArea(d);
    SetForegroundWindow(d.window);
    d.detailedMode = d.forceDetailed || HasBit(flags, OpenDetailed);
    // Loaded from the module containing this code rather than from the executable; it is deleted
    // again in Ending.
    d.errorSign = LoadBitmapA(base::ModuleContaining(reinterpret_cast<const void*>(&RunDetailedDialog)), "QX_ERROR");

    SendDlgItemMessageA(d.window, kMessage, WM_SETFONT, reinterpret_cast<WPARAM>(d.fonts.normal), FALSE);
    SetDlgItemTextA(d.window, kOk, options.GetText(kOkText).c_str());
    SetDlgItemTextA(d.window, kTerminate,
                    options.GetText(options.TerminateButtonAction() == 1 ? kTerminateText : kRestartText).c_str());
    SetDlgItemTextA(d.window, kHelp, options.GetText(kHelpText).c_str());
    if (!HasBit(flags, ShowHelpButton)) ShowWindow(Item(d, kHelp), SW_HIDE);
    SetDlgItemTextA(d.window, kSendBox, options.GetText(kSendText).c_str());
    SetDlgItemTextA(d.window, kScreenshotBox, options.GetText(kScreenshotText).c_str());
    SetDlgItemTextA(d.window, kCopyBox, options.GetText(kCopyText).c_str());
    // The flat look belongs to the own caption, which this dialog does not
    // draw.
    for (int id : {kTerminate, kHelp, kOk, kDetails, kSendBox, kScreenshotBox, kCopyBox}) {
        HWND control = Item(d, id);
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(d.fonts.normal), FALSE);
        SetWindowLongA(control, GWL_STYLE, GetWindowLongA(control, GWL_STYLE) & ~BS_FLAT);
    }

    const bool sendChecked = d.sendChosen && HasBit(flags, SendCheckedAtStart);
    CheckDlgButton(d.window, kSendBox, sendChecked ? BST_CHECKED : BST_UNCHECKED);
    // The screenshot box is enabled only while Send is checked, and Command keeps the two in step.
    EnableWindow(Item(d, kScreenshotBox), sendChecked);
    if (!d.sendAvailable) ShowWindow(Item(d, kSendBox), SW_HIDE);
    if (!d.screenshotAvailable) ShowWindow(Item(d, kScreenshotBox), SW_HIDE);
    // Checked only when both the earlier choice and the start flag ask for it.
    CheckDlgButton(
        d.window, kScreenshotBox,
        d.exception.choices.attachScreenshot && HasBit(flags, ScreenshotCheckedAtStart) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(d.window, kCopyBox, BST_UNCHECKED);
    if (!d.copyAvailable) ShowWindow(Item(d, kCopyBox), SW_HIDE);
    SetWindowTextA(d.window, options.GetText(kCaption).c_str());

    HWND tabControl = Item(d, kTabs);
    SendMessageA(tabControl, WM_SETFONT, reinterpret_cast<WPARAM>(d.fonts.normal), FALSE);
    // The modules and CPU pages depend on the log flags, so tab positions skip hidden pages and
    // can differ from page indexes.
    d.tabs = PageTabs{HasBit(options.LogFlags(), ModulesSections), HasBit(options.LogFlags(), CpuSections)};
    int position = 0;
    for (int page = 0; page < kDialogPageCount; ++page) {
        if (!d.tabs.Shown(static_cast<DialogPage>(page))) continue;
        const std::string text = options.GetText(kTabTexts[page]);
        TCITEMA tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = const_cast<char*>(text.c_str());
        SendMessageA(tabControl, TCM_INSERTITEMA, position++, reinterpret_cast<LPARAM>(&tab));
    }
    // FirstDialogTab is clamped to the last page and falls back to General when that page has no
    // tab.
    DialogPage first = static_cast<DialogPage>(std::min<int>(options.FirstDialogTab(), kDialogPageCount - 1));
    if (!d.tabs.Shown(first)) first = DialogPage::General;
    SendMessageA(tabControl, TCM_SETCURSEL, d.tabs.PositionOf(first), 0);

    SetFocus(Item(d, kOk));
    // Pages report activity through this callback to keep the auto-close timer from firing;
    // capturing d by reference holds because Ending destroys the pages first.
    d.pages = std::make_unique<TDialogPages>(d.exception, tabControl, d.fonts, [&d] { d.timers.NoteActivity(); });
    d.pages->Activate(first);
    ApplyMode(d);
    // The auto-close timer starts last, once the window is shown.
    d.timers.Start(d.window, options.DialogAutoCloseSecs());
}

void Paint(DetailedDialog& d) {
    // Marks the dialog as painted, which is what RunDetailedDialog returns.
    d.timers.NotePaint();
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(d.window, &paint);
    DrawTransparentBitmap(dc, d.errorSign, 8, 8);
    if (d.supportLinkShown) {
        HGDIOBJ old = SelectObject(dc, d.fonts.linkBold);
        SetTextColor(dc, RGB(0, 0, 128));
        SetBkMode(dc, TRANSPARENT);
        const std::string text = d.options.GetText(kSupportLinkText);
        RECT r = d.link;
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
    }
    EndPaint(d.window, &paint);
}

void End(DetailedDialog& d) {
    // EndDialog then destroys the window, which runs Ending through WM_DESTROY.
    d.exception.choices.dialog = DialogKind::None;
    EndDialog(d.window, 0);
}

// The choices as the boxes show them, kept for the next dialog of this
// process too.
void Ending(DetailedDialog& d) {
    d.timers.Stop();
    UserChoices& choices = d.exception.choices;
    choices.send = d.sendChosen && Checked(d, kSendBox);
    choices.attachScreenshot = Checked(d, kScreenshotBox);
    choices.copy = d.copyChosen && Checked(d, kCopyBox);
    uint16_t flags = d.options.DialogFlags();
    flags = WithBit(flags, SendCheckedAtStart, choices.send);
    flags = WithBit(flags, ScreenshotCheckedAtStart, choices.attachScreenshot);
    d.options.SetDialogFlags(flags);
    // The pages are released while the dialog window still exists.
    d.pages.reset();
    if (d.detailedMode) SaveGeometry(d);
    if (d.errorSign) DeleteObject(d.errorSign);
}

bool OverLink(const DetailedDialog& d, LPARAM position) {
    // Casting through short keeps negative coordinates negative.
    const POINT point{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    return d.supportLinkShown && PtInRect(&d.link, point);
}

void Command(DetailedDialog& d, int id) {
    switch (id) {
        case kOk:
            return End(d);
        case kTerminate:
            d.exception.choices.terminate = true;
            return End(d);
        case kDetails:
            // Saved before leaving the detailed form, since compact sizes are never recorded.
            if (d.detailedMode) SaveGeometry(d);
            d.detailedMode = !d.detailedMode;
            InvalidateRect(d.window, nullptr, TRUE);
            return ApplyMode(d);
        case kHelp:
            // The dialog ends only when CustomButtonAsksToClose returns true.
            if (CustomButtonAsksToClose(d.exception)) End(d);
            return;
        case kSendBox:
            EnableWindow(Item(d, kScreenshotBox), Checked(d, kSendBox));
            return;
        case IDCANCEL:
            // Clearing these makes Ending report send and copy as false even if the boxes are
            // checked.
            d.sendChosen = false;
            d.copyChosen = false;
            d.exception.choices.cancelled = true;
            return End(d);
    }
}

INT_PTR CALLBACK DetailedDialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* d = reinterpret_cast<DetailedDialog*>(GetWindowLongPtrA(window, DWLP_USER));
    // Messages that arrive before WM_INITDIALOG find no state and are ignored.
    if (!d && message != WM_INITDIALOG) return FALSE;
    // Activity is noted before any dispatch, so every user message delays auto-closing.
    if (IsUserActivity(message)) d->timers.NoteActivity();
    switch (message) {
        case WM_INITDIALOG:
            d = reinterpret_cast<DetailedDialog*>(lParam);
            SetWindowLongPtrA(window, DWLP_USER, lParam);
            d->window = window;
            Initialize(*d);
            // FALSE keeps the system from moving focus away from OK, which Initialize focused
            // itself.
            return FALSE;
        case WM_PAINT:
            Paint(*d);
            return TRUE;
        case WM_SIZE:
            Layout(*d);
            return FALSE;
        case WM_MOVE:
            if (d->detailedMode && !IsZoomed(window) && !IsIconic(window)) {
                RECT outer{};
                GetWindowRect(window, &outer);
                d->geometry.left = outer.left;
                d->geometry.top = outer.top;
            }
            return FALSE;
        case WM_MOUSEMOVE: {
            const bool over = OverLink(*d, lParam);
            if (over != d->hovering) {
                d->hovering = over;
                InvalidateRect(window, &d->link, TRUE);
            }
            return FALSE;
        }
        case WM_SETCURSOR:
            if (!d->hovering) return FALSE;
            SetCursor(LoadCursorA(nullptr, IDC_HAND));
            // DWLP_MSGRESULT set to TRUE tells Windows the cursor was set, so it does not revert
            // to the arrow.
            SetWindowLongPtrA(window, DWLP_MSGRESULT, TRUE);
            return TRUE;
        case WM_LBUTTONUP:
            if (d->hovering && OverLink(*d, lParam)) {
                // Drops topmost so that the opened page is not hidden behind the dialog.
                SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                ShellExecuteA(window, "open", base::Trimmed(d->options.SupportPage()).c_str(), nullptr, nullptr,
                              SW_SHOWMAXIMIZED);
            }
            return FALSE;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->idFrom == kTabs && header->code == TCN_SELCHANGE) {
                const int position = static_cast<int>(SendMessageA(header->hwndFrom, TCM_GETCURSEL, 0, 0));
                // The tab position is mapped back to its page, since hidden pages have no tab.
                d->pages->Activate(d->tabs.PageAt(position));
            }
            return FALSE;
        }
        case WM_TIMER:
            // A dialog that was never painted is ended, so RunDetailedDialog returns false.
            if (d->timers.OnTimer(wParam) == TDialogTimers::Tick::NeverPainted) End(*d);
            return TRUE;
        case WM_CLOSE:
            if (!d->timers.autoClosing()) return FALSE;  // the dialog manager makes it a cancel
            End(*d);
            return TRUE;
        case WM_COMMAND:
            Command(*d, LOWORD(wParam));
            return TRUE;
        case WM_DESTROY:
            Ending(*d);
            return FALSE;
    }
    return FALSE;
}

}  // namespace

bool RunDetailedDialog(ExceptionBeingHandled& exception, bool forceDetailed) {
    // Registers the tab and list-view window classes the dialog and pages need.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&classes);
    // Loading the RichEdit 2.0 library registers its control classes; it stays loaded for the
    // whole modal loop.
    HMODULE richEdit = LoadLibraryA("RICHED20.DLL");
    DialogFonts fonts;
    // exception.options is dereferenced here and must not be null.
    DetailedDialog dialog{exception, *exception.options, fonts, forceDetailed};
    DialogBoxParamA(base::ModuleContaining(reinterpret_cast<const void*>(&RunDetailedDialog)), "QX_DIALOG", nullptr,
                    DetailedDialogProcedure, reinterpret_cast<LPARAM>(&dialog));
    if (richEdit) FreeLibrary(richEdit);
    return dialog.timers.painted();
}

}  // namespace faultra
