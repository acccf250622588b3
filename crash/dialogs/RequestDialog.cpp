/*
 * Runs a modal dialog that asks for the steps that led to the error. The edit is prefilled from
 * the options. On OK, Esc or an automatic close, the trimmed text goes into the handling's choices
 * and back into the options, so a later ask shows it again. A RequestDialog on the caller's stack
 * reaches the dialog procedure through WM_INITDIALOG and is kept in DWLP_USER. Its timers, fed
 * with user activity and paints, may end the dialog early.
 */
#include "crash/dialogs/RequestDialog.h"

#include <windows.h>

#include "base/ModuleAddress.h"
#include "base/PlainText.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/dialogs/DialogFonts.h"
#include "crash/dialogs/DialogServices.h"
#include "crash/dialogs/DialogTimers.h"
#include "crash/dialogs/ReportDialogs.h"
#include "crash/dialogs/TextMeasure.h"

namespace faultra {
namespace {

enum Control { kLabel = 100, kSteps = 101, kOk = IDCANCEL };

enum Text { kCaption = 123, kQuestion = 124, kOkText = 125 };

struct RequestDialog {
    ExceptionBeingHandled& exception;
    DialogFonts& fonts;
    TDialogTimers timers;
};

void Initialize(HWND dialog, RequestDialog& d) {
    const TFaultraModuleOptionsEx& options = *d.exception.options;
    SetWindowLongA(dialog, GWL_EXSTYLE, GetWindowLongA(dialog, GWL_EXSTYLE) & ~WS_EX_TOOLWINDOW);
    if (HasBit(options.DialogFlags(), TopMost)) SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowTextA(dialog, options.GetText(kCaption).c_str());
    const std::string question = options.GetText(kQuestion);
    SetDlgItemTextA(dialog, kLabel, question.c_str());
    SetDlgItemTextA(dialog, kOk, options.GetText(kOkText).c_str());
    SetDlgItemTextA(dialog, kSteps, options.ReproduceSteps().c_str());
    SendDlgItemMessageA(dialog, kLabel, WM_SETFONT, reinterpret_cast<WPARAM>(d.fonts.normal), FALSE);
    SendDlgItemMessageA(dialog, kOk, WM_SETFONT, reinterpret_cast<WPARAM>(d.fonts.normal), FALSE);
    SendDlgItemMessageA(dialog, kSteps, WM_SETFONT, reinterpret_cast<WPARAM>(d.fonts.fixed), FALSE);

    RECT outer{};
    GetWindowRect(dialog, &outer);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    // The label and the steps edit start 10 from the left and are width - 27 wide. The label is as
    // tall as the question needs when wrapped to that width.
    const int a = width - 27;
    const int labelHeight = WrappedTextHeight(d.fonts.normal, question, a);
    MoveWindow(GetDlgItem(dialog, kLabel), 10, 10, a, labelHeight, FALSE);
    // The edit takes the height the label leaves. The button is 75 wide at a - 65, so it ends at a
    // + 10, the right edge of the label and the edit, and its top lies 6 below the edit's bottom.
    const int stepsHeight = height - labelHeight - 83;
    MoveWindow(GetDlgItem(dialog, kSteps), 10, labelHeight + 14, a, stepsHeight, FALSE);
    MoveWindow(GetDlgItem(dialog, kOk), a - 65, labelHeight + stepsHeight + 20, 75, 23, FALSE);
    // The window's height grows by labelHeight - 10 as it is placed on the active monitor.
    PlaceOnActiveMonitor(dialog, width, height + labelHeight - 10);
    SetFocus(GetDlgItem(dialog, kSteps));
    // Started last, once the layout is done and focus is set; FALSE from WM_INITDIALOG keeps that
    // focus.
    d.timers.Start(dialog, options.DialogAutoCloseSecs());
}

void Finish(HWND dialog, RequestDialog& d) {
    // At most 4095 characters of the steps are kept.
    char text[4096] = "";
    GetDlgItemTextA(dialog, kSteps, text, sizeof text);
    d.exception.choices.reproduceSteps = base::Trimmed(text);
    // Stored in the options too, and the options prefill the edit at the next ask.
    d.exception.options->SetReproduceSteps(d.exception.choices.reproduceSteps);
    EndDialog(dialog, 0);
}

INT_PTR CALLBACK RequestDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that come before WM_INITDIALOG find no pointer and get default handling.
    auto* d = reinterpret_cast<RequestDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (!d && message != WM_INITDIALOG) return FALSE;
    if (IsUserActivity(message)) d->timers.NoteActivity();
    switch (message) {
        case WM_INITDIALOG:
            d = reinterpret_cast<RequestDialog*>(lParam);
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            Initialize(dialog, *d);
            return FALSE;
        case WM_PAINT:
            d->timers.NotePaint();
            return FALSE;
        case WM_TIMER:
            // A dialog that never painted ends without storing the text.
            if (d->timers.OnTimer(wParam) == TDialogTimers::Tick::NeverPainted) EndDialog(dialog, 0);
            return TRUE;
        case WM_CLOSE:
            // Only a close from the auto-close timers is handled here, and it keeps what was
            // typed; any other close gets default handling.
            if (!d->timers.autoClosing()) return FALSE;
            Finish(dialog, *d);
            return TRUE;
        case WM_COMMAND:
            // Esc has the button's id: both keep what was typed.
            if (LOWORD(wParam) == kOk) Finish(dialog, *d);
            return TRUE;
        case WM_DESTROY:
            d->timers.Stop();
            return FALSE;
    }
    return FALSE;
}

}  // namespace

void AskForSteps(ExceptionBeingHandled& exception) {
    const TFaultraModuleOptionsEx& options = *exception.options;
    // No dialog for a duplicate, when the options do not ask for steps, or once dialogs failed or
    // are forbidden. There is also none unless the report is sent or saved.
    if (!HasBit(options.LogFlags(), AskReproduceSteps) || exception.duplicate || !ReportDialogsAllowed()) return;
    if (!exception.choices.send && !options.SaveLog()) return;
    DialogFonts fonts;
    // The fonts and the dialog state stay on this stack until the modal DialogBoxParamA returns.
    RequestDialog dialog{exception, fonts, {}};
    // The template is loaded from the module that holds this code.
    DialogBoxParamA(base::ModuleContaining(reinterpret_cast<const void*>(&AskForSteps)), "QX_REQUEST", nullptr,
                    RequestDialogProcedure, reinterpret_cast<LPARAM>(&dialog));
}

}  // namespace faultra
