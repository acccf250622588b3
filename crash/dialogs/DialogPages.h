#pragma once
#include <windows.h>

#include <functional>

#include "crash/config/ExceptionBeingHandled.h"

namespace faultra {

struct DialogFonts;

// The detailed dialog's pages, one shown at a time inside its tab control.
enum class DialogPage { General = 0, CallStack = 1, Modules = 2, Processes = 3, Assembler = 4, Cpu = 5 };
constexpr int kDialogPageCount = 6;

// The tab control holds tabs only for the sections the report has: without
// the modules sections (or the CPU sections) their two tabs are left out
// and the later ones move up by two.
struct PageTabs {
    bool modulesSections;
    bool cpuSections;

    bool Shown(DialogPage page) const;
    DialogPage PageAt(int position) const;
    int PositionOf(DialogPage page) const;
};

class TDialogPages {
public:
    // `activity` is told of every sign of the user in a page (the dialog's
    // auto-close count starts again).
    TDialogPages(ExceptionBeingHandled& exception, HWND tabControl, const DialogFonts& fonts,
                 std::function<void()> activity);
    ~TDialogPages();
    TDialogPages(const TDialogPages&) = delete;
    TDialogPages& operator=(const TDialogPages&) = delete;

    // Shows the page of the tab at `position`, in place of the current one.
    void Activate(DialogPage page);
    // Fits the page to the tab control's display area.
    void Place();
    HWND Current() const { return page_; }

    // What a page window needs of the dialog.
    ExceptionBeingHandled& exception;
    const DialogFonts& fonts;
    const std::function<void()> activity;

private:
    HWND tabControl_;
    HWND page_ = nullptr;
};

}  // namespace faultra
