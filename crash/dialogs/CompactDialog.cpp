/*
 * Runs the compact crash dialog. A white headline band with an error sign sits on top, followed by
 * the exception message and the optional parts, stacked downward: the end-of-program choice, the
 * send invitation, the details link, the reproduce-steps box and the e-mail box. The button row
 * comes last, and the window is sized to fit what is shown. From WM_INITDIALOG on, the dialog
 * procedure keeps a CompactDialog in the window's user data. The buttons, the link, closing and
 * auto-closing all lead to Finish, which stores the e-mail, steps and end choice in the
 * exception's choices before ending the dialog.
 */
#include "crash/dialogs/CompactDialog.h"

#include <windows.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "base/ModuleAddress.h"
#include "base/PlainText.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/dialogs/DialogFonts.h"
#include "crash/dialogs/DialogServices.h"
#include "crash/dialogs/DialogSettings.h"
#include "crash/dialogs/DialogTimers.h"
#include "crash/dialogs/EmailAddress.h"
#include "crash/dialogs/TextMeasure.h"
#include "crash/dialogs/TransparentBitmap.h"
#include "crash/report/text/ReportText.h"

namespace faultra {
namespace {

// Control identifiers in the QX_MS_DIALOG resource.
enum Control {
    kHeadline = 102,
    kMessage = 103,
    kEndChoice = 104,
    kInvitation = 105,
    kInvitationText = 106,
    kDetailsText = 107,
    kStepsLabel = 108,
    kSteps = 109,
    kEmailLabel = 110,
    kEmail = 111,
    kHelp = 1002,
    kSend = 1000,
    kDontSend = 1001,
};

// Text indices passed to the options' GetText.
enum Text {
    kErrorCaption = 2,
    kCaption = 3,
    kOk = 17,
    kHelpText = 21,
    kHeadlineText = 26,
    kRestartText = 27,
    kTerminateText = 28,
    kInvitationHeading = 29,
    kInvitationBody = 30,
    kDetailsLead = 31,
    kDetailsLink = 32,
    kStepsQuestion = 33,
    kEmailQuestion = 34,
    kSendText = 35,
    kDontSendText = 36,
    kInvalidEmail = 157,
};

constexpr int kLeft = 8;
// The text width is the client width less a left and a right margin: 413 - 2 * 8 = 397.
constexpr int kTextWidth = 397;
constexpr int kBandHeight = 51;
constexpr int kClientWidth = 413;

struct CompactDialog {
    // Refers to the caller's exception and options, which outlive the modal dialog.
    ExceptionBeingHandled& exception;
    const TFaultraModuleOptionsEx& options;
    // Points at RunCompactDialog's local fonts.
    DialogFonts* fonts = nullptr;
    bool sendAvailable = false;
    TDialogTimers timers;
    HBITMAP errorSign = nullptr;
    bool linkShown = false;
    // Kept in client coordinates. It is painted by Paint and hit-tested on each mouse move, since
    // the link is not a control.
    RECT link{};  // "click here.": the detailed dialog
    bool hovering = false;
};

std::string ShownText(HWND dialog, int id) {
    // Text longer than the 4096-byte buffer is cut off before trimming.
    char text[4096] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return base::Trimmed(text);
}

void Place(HWND dialog, int id, int x, int y, int width, int height) {
    // FALSE skips repainting, since the controls are laid out before the dialog is shown.
    MoveWindow(GetDlgItem(dialog, id), x, y, width, height, FALSE);
}

void Hide(HWND dialog, int id) {
    ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    // Hidden controls are also disabled, so keyboard navigation cannot reach them.
    EnableWindow(GetDlgItem(dialog, id), FALSE);
}

// A text control given its text and font, as high as its wrapped lines.
int PlaceText(HWND dialog, int id, const std::string& text, HFONT font, int y, int width) {
    SetDlgItemTextA(dialog, id, text.c_str());
    SendDlgItemMessageA(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // One pixel is added to the wrapped height so the last line is not clipped.
    const int height = WrappedTextHeight(font, text, width) + 1;
    Place(dialog, id, kLeft, y, width, height);
    return height;
}

int ButtonWidth(HFONT font, std::string caption, int border) {
    // The '&' mnemonic marker is not drawn, so it is left out of the measurement. A width of at
    // least 75 is kept, plus four borders and 16 pixels of padding.
    caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
    return std::max(75, TextWidth(font, caption) + 4 * border + 16);
}

bool EndChoiceOffered(const CompactDialog& d) {
    // The choice is offered only when an end action is set and more exceptions have been handled
    // than TerminateButtonAfter. With the setting at 2, a count of 3 shows it and a count of 2
    // does not.
    return d.options.TerminateButtonAction() != 0 && d.options.TerminateButtonAfter() < d.exception.handledInProcess;
}

void Initialize(HWND dialog, CompactDialog& d) {
    const TFaultraModuleOptionsEx& options = d.options;
    // Removing the tool-window style gives the dialog an ordinary caption and a taskbar entry.
    SetWindowLongA(dialog, GWL_EXSTYLE, GetWindowLongA(dialog, GWL_EXSTYLE) & ~WS_EX_TOOLWINDOW);
    if (HasBit(options.DialogFlags(), TopMost)) SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowTextA(dialog, options.GetText(kCaption).c_str());
    // The bitmap comes from the module containing this code and is deleted on WM_DESTROY.
    d.errorSign = LoadBitmapA(base::ModuleContaining(reinterpret_cast<const void*>(&RunCompactDialog)), "QX_ERROR");
    for (HWND child : {GetDlgItem(dialog, kEndChoice), GetDlgItem(dialog, kInvitationText),
                       GetDlgItem(dialog, kStepsLabel), GetDlgItem(dialog, kEmailLabel), GetDlgItem(dialog, kEmail),
                       GetDlgItem(dialog, kHelp), GetDlgItem(dialog, kSend), GetDlgItem(dialog, kDontSend)})
        SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(d.fonts->normal), FALSE);
    // The steps box uses the fixed font. Headline, message and invitation get their fonts in
    // PlaceText.
    SendDlgItemMessageA(dialog, kSteps, WM_SETFONT, reinterpret_cast<WPARAM>(d.fonts->fixed), FALSE);
    SetDlgItemTextA(dialog, kSteps, options.ReproduceSteps().c_str());
    // Pre-filled with the address Finish saved last time.
    SetDlgItemTextA(dialog, kEmail, ReadDialogSetting("User", "Email", "").c_str());

    d.sendAvailable = SendAvailable(d.exception);
    if (!d.sendAvailable) {
        Hide(dialog, kSend);
        // Without sending, Don't send becomes the default button, so Enter ends the dialog without
        // sending.
        SendMessageA(dialog, DM_SETDEFID, kDontSend, 0);
    }
    SetFocus(GetDlgItem(dialog, d.sendAvailable ? kSend : kDontSend));

    const int border = GetSystemMetrics(SM_CYBORDER);
    const int lineHeight = LineHeight(d.fonts->normal);
    const int headlineHeight = WrappedTextHeight(d.fonts->bold, options.GetText(kHeadlineText), 356) + 1;
    // The headline is centred vertically in the band: a height of 17 gives y = (51 - 17) / 2 = 17.
    // The width of 356 leaves room for the error sign at x = 372.
    PlaceText(dialog, kHeadline, options.GetText(kHeadlineText), d.fonts->bold, (kBandHeight - headlineHeight) / 2,
              356);
    // Content starts 8 pixels below the band. From here on, y is the running bottom, and each
    // placed part adds its height.
    int y = 59;
    y += PlaceText(dialog, kMessage, ShownMessage(d.exception), d.fonts->normal, y, kTextWidth);
    if (EndChoiceOffered(d)) {
        y += 10;
        // Action 1 shows the terminate text, and any other non-zero action shows the restart text.
        const int text = options.TerminateButtonAction() == 1 ? kTerminateText : kRestartText;
        y += PlaceText(dialog, kEndChoice, options.GetText(text), d.fonts->normal, y, kTextWidth);
    } else {
        Hide(dialog, kEndChoice);
    }
    if (d.sendAvailable) {
        y += 10;
        y += PlaceText(dialog, kInvitation, options.GetText(kInvitationHeading), d.fonts->bold, y, kTextWidth) + 2;
        y += PlaceText(dialog, kInvitationText, options.GetText(kInvitationBody), d.fonts->normal, y, kTextWidth);
    } else {
        Hide(dialog, kInvitation);
        Hide(dialog, kInvitationText);
    }
    if (HasBit(options.DialogFlags(), ShowDetailsControl)) {
        y += 12;
        const std::string lead = base::Trimmed(options.GetText(kDetailsLead)) + " ";
        const int leadWidth = TextWidth(d.fonts->normal, lead);
        // The lead is placed at exactly its own width, so the drawn link starts right after it on
        // the same line.
        const int leadHeight = PlaceText(dialog, kDetailsText, lead, d.fonts->normal, y, leadWidth);
        const std::string link = options.GetText(kDetailsLink);
        d.link = {kLeft + leadWidth, y, kLeft + leadWidth + TextWidth(d.fonts->link, link),
                  y + LineHeight(d.fonts->link)};
        d.linkShown = true;
        y += leadHeight;
    } else {
        Hide(dialog, kDetailsText);
    }
    if (HasBit(options.LogFlags(), AskReproduceSteps)) {
        y += 12;
        y += PlaceText(dialog, kStepsLabel, options.GetText(kStepsQuestion), d.fonts->normal, y, kTextWidth) + 2;
        // The box is four fixed-font lines high plus the edit borders.
        const int height = 8 * border + 4 * LineHeight(d.fonts->fixed);
        Place(dialog, kSteps, kLeft, y, kTextWidth, height);
        y += height - 4;
    } else {
        Hide(dialog, kStepsLabel);
        Hide(dialog, kSteps);
    }
    // A mail-client-only delivery sends from the user's own mail program,
    // which knows the sender.
    if (d.sendAvailable && !(options.MailDelivery() == 1 && options.WebDelivery() == 0)) {
        y += 12;
        const std::string label = options.GetText(kEmailQuestion) + " ";
        const int labelWidth = TextWidth(d.fonts->normal, label);
        // The edit box goes at y, and its label is placed 4 borders lower so that the label's text
        // lines up with the text inside the box.
        Place(dialog, kEmail, kLeft + labelWidth, y, kTextWidth - labelWidth, lineHeight + 8 * border);
        y += 4 * border;
        SetDlgItemTextA(dialog, kEmailLabel, label.c_str());
        const int height = WrappedTextHeight(d.fonts->normal, label, labelWidth) + 1;
        Place(dialog, kEmailLabel, kLeft, y, labelWidth, height);
        y += height;
    } else {
        Hide(dialog, kEmailLabel);
        Hide(dialog, kEmail);
    }

    y += 12;
    const int buttonHeight = 4 * border + lineHeight + 6;
    const std::string help = options.GetText(kHelpText);
    const std::string dontSend = options.GetText(kDontSendText);
    const std::string send = options.GetText(kSendText);
    // The second button reads Don't send only when sending was preselected and is available.
    // Otherwise it reads OK.
    const std::string other = d.exception.choices.send && d.sendAvailable ? dontSend : options.GetText(kOk);
    SetDlgItemTextA(dialog, kHelp, help.c_str());
    SetDlgItemTextA(dialog, kDontSend, other.c_str());
    SetDlgItemTextA(dialog, kSend, send.c_str());
    const int dontSendWidth = ButtonWidth(d.fonts->normal, dontSend, border);
    Place(dialog, kHelp, kLeft, y, ButtonWidth(d.fonts->normal, help, border), buttonHeight);
    if (!HasBit(options.DialogFlags(), ShowHelpButton)) Hide(dialog, kHelp);
    // Don't send is right-aligned at 405 less its width. Send sits 8 pixels to its left: with
    // widths of 90 and 75, Don't send starts at 315 and Send spans 232 to 307.
    Place(dialog, kDontSend, 405 - dontSendWidth, y, ButtonWidth(d.fonts->normal, other, border), buttonHeight);
    const int sendWidth = ButtonWidth(d.fonts->normal, send, border);
    Place(dialog, kSend, 397 - dontSendWidth - sendWidth, y, sendWidth, buttonHeight);

    // The client size is turned into the outer window size for the current styles, then placed on
    // the active monitor.
    RECT outer{0, 0, 419 - 2 * GetSystemMetrics(SM_CXDLGFRAME), y + buttonHeight + 10};
    AdjustWindowRectEx(&outer, GetWindowLongA(dialog, GWL_STYLE), FALSE, GetWindowLongA(dialog, GWL_EXSTYLE));
    PlaceOnActiveMonitor(dialog, outer.right - outer.left, outer.bottom - outer.top);

    // The timers start only after the layout is done.
    d.timers.Start(dialog, options.DialogAutoCloseSecs());
}

void Paint(HWND dialog, CompactDialog& d) {
    // Records that the dialog appeared. RunCompactDialog returns this as its result.
    d.timers.NotePaint();
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog, &paint);
    RECT band{0, 0, kClientWidth, kBandHeight};
    FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FrameRect(dc, &band, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The error sign is drawn to the right of the headline's 356-pixel width.
    DrawTransparentBitmap(dc, d.errorSign, 372, 9);
    if (d.linkShown) {
        const std::string link = d.options.GetText(kDetailsLink);
        HGDIOBJ old = SelectObject(dc, d.fonts->link);
        SetTextColor(dc, RGB(0, 0, 255));
        SetBkMode(dc, TRANSPARENT);
        RECT r = d.link;
        // DT_NOPREFIX draws '&' literally, in blue and in the link font inside its rectangle.
        DrawTextA(dc, link.c_str(), static_cast<int>(link.size()), &r, DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
    }
    EndPaint(dialog, &paint);
}

// Ends the dialog unless the e-mail address is refused; `choices.dialog`
// says which dialog follows.
void Finish(HWND dialog, CompactDialog& d) {
    UserChoices& choices = d.exception.choices;
    const std::string email = ShownText(dialog, kEmail);
    switch (CheckEmailAddress(email)) {
        case EmailAddressCheck::Refused:
            MessageBoxA(nullptr, d.options.GetText(kInvalidEmail).c_str(), d.options.GetText(kErrorCaption).c_str(),
                        MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST | MB_SERVICE_NOTIFICATION);
            // The dialog stays open so the address can be corrected. Nothing below runs.
            return;
        case EmailAddressCheck::Accepted: {
            choices.emailAddress = email;
            // An accepted address goes into the options, the report text and each part of the
            // structured report, and it is saved for the next dialog.
            d.exception.options->SetSenderAddress(email);
            std::string report = d.exception.reportText;
            ReplaceEmailItem(report, email);
            d.exception.setReportText(report);
            if (ReportText* texts = d.exception.report.get()) {
                ReplaceEmailItem(texts->generalPart, email);
                ReplaceEmailItem(texts->fullText, email);
                ReplaceEmailItem(texts->lastReport, email);
            }
            WriteDialogSetting("User", "Email", email);
            break;
        }
        case EmailAddressCheck::Empty:
            // An empty address stores nothing and leaves the saved setting as it was.
            break;
    }
    choices.reproduceSteps = ShownText(dialog, kSteps);
    d.exception.options->SetReproduceSteps(choices.reproduceSteps);
    // Cancelling always clears the terminate choice. Otherwise an earlier terminate request stays
    // set, or the checkbox sets it.
    choices.terminate =
        !choices.cancelled && (choices.terminate || IsDlgButtonChecked(dialog, kEndChoice) == BST_CHECKED);
    // The dialog always returns 0, and the outcome is carried in choices.
    EndDialog(dialog, 0);
}

INT_PTR CALLBACK CompactDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* d = reinterpret_cast<CompactDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    // The messages before its initialisation are the dialog manager's own.
    if (!d && message != WM_INITDIALOG) return FALSE;
    if (IsUserActivity(message)) d->timers.NoteActivity();
    switch (message) {
        case WM_INITDIALOG: {
            d = reinterpret_cast<CompactDialog*>(lParam);
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            Initialize(dialog, *d);
            // FALSE keeps the dialog manager from moving focus, since Initialize has already set
            // it.
            return FALSE;
        }
        case WM_PAINT:
            Paint(dialog, *d);
            return TRUE;
        case WM_MOUSEMOVE: {
            // Coordinates are cast through short so that negative ones keep their sign.
            const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            d->hovering = d->linkShown && PtInRect(&d->link, point);
            return FALSE;
        }
        case WM_SETCURSOR:
            if (!d->hovering) return FALSE;
            SetCursor(LoadCursorA(nullptr, IDC_HAND));
            SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
            // Setting DWLP_MSGRESULT to TRUE tells the system the cursor has been set, so it does
            // not restore the default one.
            return TRUE;
        case WM_LBUTTONUP:
            if (d->hovering) {
                d->exception.choices.dialog = DialogKind::Detailed;
                // Clicking the link chooses the detailed dialog. If the e-mail address is refused,
                // the dialog stays open.
                Finish(dialog, *d);
            }
            return TRUE;
        case WM_CTLCOLORSTATIC:
            // The headline stands on the white band.
            if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) != kHeadline) return FALSE;
            SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
        case WM_TIMER:
            // A dialog that was never painted ends without Finish, so no choices are stored, and
            // RunCompactDialog returns false.
            if (d->timers.OnTimer(wParam) == TDialogTimers::Tick::NeverPainted) EndDialog(dialog, 0);
            return TRUE;
        case WM_CLOSE:
            // Returning FALSE lets the dialog manager turn the close into IDCANCEL, which arrives
            // below as WM_COMMAND.
            if (!d->timers.autoClosing()) return FALSE;  // the dialog manager makes it a cancel
            d->exception.choices.dialog = DialogKind::None;
            Finish(dialog, *d);
            return TRUE;
        case WM_COMMAND:
            // Every command first clears the follow-up dialog.
            d->exception.choices.dialog = DialogKind::None;
            switch (LOWORD(wParam)) {
                case kSend:
                    d->exception.choices.send = true;
                    Finish(dialog, *d);
                    return TRUE;
                case kDontSend:
                    // With sending available this always clears send. Without it, an earlier send
                    // choice is kept.
                    d->exception.choices.send = d->exception.choices.send && !d->sendAvailable;
                    Finish(dialog, *d);
                    return TRUE;
                case kHelp:
                    // The help button ends the dialog only when CustomButtonAsksToClose says so.
                    if (CustomButtonAsksToClose(d->exception)) Finish(dialog, *d);
                    return TRUE;
                case IDCANCEL:
                    d->exception.choices.send = false;
                    d->exception.choices.cancelled = true;
                    // Escape or closing the window lands here. Finish then clears the terminate
                    // choice because cancelled is set.
                    Finish(dialog, *d);
                    return TRUE;
            }
            return FALSE;
        case WM_DESTROY:
            d->timers.Stop();
            // The bitmap loaded in Initialize is freed here.
            if (d->errorSign) DeleteObject(d->errorSign);
            return FALSE;
    }
    return FALSE;
}

}  // namespace

bool RunCompactDialog(ExceptionBeingHandled& exception) {
    DialogFonts fonts;
    // The fonts and dialog state live in this frame across the modal call, so the pointer in the
    // window's user data stays valid until the call returns.
    CompactDialog dialog{exception, *exception.options, &fonts};
    const HMODULE module = base::ModuleContaining(reinterpret_cast<const void*>(&RunCompactDialog));
    DialogBoxParamA(module, "QX_MS_DIALOG", nullptr, CompactDialogProcedure, reinterpret_cast<LPARAM>(&dialog));
    // True only when the dialog was painted at least once.
    return dialog.timers.painted();
}

}  // namespace faultra
