/*
 * Creates the page shown inside the detailed dialog's tab control, one dialog window at a time,
 * and fills it from the exception being handled. The General, Assembler and CPU pages stream a
 * rich-text part of the report into their view. The call stack, modules and processes pages fill a
 * list that TListViewItems draws on WM_DRAWITEM. Each page window keeps a PageWindow tying it to
 * its TDialogPages for fonts, exception and activity callback; the pointer sits in DWLP_USER from
 * WM_INITDIALOG until WM_NCDESTROY frees it. Column widths come from the settings file when a list
 * is built and go back when its window is destroyed.
 */
#include "crash/dialogs/DialogPages.h"

#include <commctrl.h>
#include <richedit.h>

#include <memory>
#include <string>
#include <vector>

#include "base/AsciiCase.h"
#include "base/ModuleAddress.h"
#include "base/PathPieces.h"
#include "base/PlainText.h"
#include "crash/config/ExceptionRecord.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/debuginfo/modules/ModuleKind.h"
#include "crash/debuginfo/modules/ModulesList.h"
#include "crash/debuginfo/stack/ShownKinds.h"
#include "crash/debuginfo/stack/StackList.h"
#include "crash/dialogs/DialogFonts.h"
#include "crash/dialogs/DialogServices.h"
#include "crash/dialogs/DialogSettings.h"
#include "crash/dialogs/ListViewItems.h"
#include "crash/dialogs/PageRtf.h"
#include "crash/dialogs/SourceLocation.h"
#include "crash/report/system/ProcessesList.h"
#include "crash/report/text/CallStackTable.h"
#include "crash/report/text/ModulesTable.h"
#include "crash/report/text/ProcessesTable.h"
#include "crash/report/text/ReportText.h"

namespace faultra {
namespace {

// Control ids inside every page template: the caption label and the view, which is a rich edit or
// a list view depending on the page.
enum Control { kLabel = 102, kView = 103 };

enum Text { kExceptionThreadText = 99 };

// One list column: the text id of its header, the settings key of its width, the width used when
// none is saved, and whether it is right-aligned.
struct Column {
    int header;  // its text
    const char* widthKey;
    int width;
    bool right;
};

struct PageKind {
    const char* templateName;
    int labelText;
    std::vector<Column> columns;  // none: a rich-text page
};

// The table is indexed by the DialogPage value, so its entries must stay in the enum's order:
// General, CallStack, Modules, Processes, Assembler, Cpu.
const PageKind& KindOf(DialogPage page) {
    static const PageKind kinds[kDialogPageCount] = {
        {"QX_TAB_GENERAL", 6, {}},
        {"QX_TAB_CALLSTACK",
         8,
         {{92, "Col0", 89, false},
          {93, "Col1", 92, false},
          {94, "Col2", 126, false},
          {95, "Col3", 126, false},
          {96, "Col4", 200, false},
          {97, "Col5", 61, true}}},
        // The last two columns' keys are crossed, in reading and in writing,
        // as the settings files of earlier versions have them.
        {"QX_TAB_MODULESLIST",
         10,
         {{126, "ColMod0", 80, false},
          {127, "ColMod1", 96, false},
          {128, "ColMod2", 175, false},
          {129, "ColMod3", 50, true},
          {130, "ColMod4", 54, true},
          {131, "ColMod6", 80, false},
          {132, "ColMod5", 712, false}}},
        {"QX_TAB_PROCESSESLIST",
         12,
         {{133, "ColPro0", 48, false},
          {134, "ColPro1", 134, false},
          {135, "ColPro2", 232, false},
          {136, "ColPro3", 56, true},
          {137, "ColPro4", 57, true},
          {138, "ColPro5", 47, true},
          {139, "ColPro6", 52, true},
          {140, "ColPro7", 330, false}}},
        {"QX_TAB_ASSEMBLER", 14, {}},
        {"QX_TAB_CPU", 16, {}},
    };
    return kinds[static_cast<int>(page)];
}

// A width the settings file holds, or the column's own when it holds none
// or no number.
int SavedWidth(const Column& column) {
    const int width = ReadDialogNumber("Coordinates", column.widthKey, column.width);
    // A negative saved width counts as unsaved too: a saved "-5" gives the column's default.
    return width < 0 ? column.width : width;
}

// Made by Activate, handed in as the WM_INITDIALOG parameter and deleted at WM_NCDESTROY; items
// exists only on list pages once they are filled.
struct PageWindow {
    TDialogPages& pages;
    DialogPage page;
    HWND view = nullptr;
    std::unique_ptr<TListViewItems> items;
};

// The report part a rich-text page shows; empty when the exception has no report or the page has
// no part of its own.
std::string SectionOf(const ExceptionBeingHandled& exception, DialogPage page) {
    const ReportText* report = exception.report.get();
    if (!report) return {};
    switch (page) {
        case DialogPage::General:
            return report->generalPart;
        case DialogPage::Assembler:
            return report->assemblerPart;
        case DialogPage::Cpu:
            return report->cpuPart;
        default:
            return {};
    }
}

// EM_STREAMIN pulls the RTF through this callback: each call moves up to `wanted` bytes from the
// front of the string and erases them. The call after the string runs empty gives 0 bytes, which
// ends the stream; a 5000-byte text asked for in pieces of 4096 goes as 4096, 904, then 0.
DWORD CALLBACK ReadRtf(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
    auto* rest = reinterpret_cast<std::string*>(cookie);
    const size_t count = std::min(rest->size(), static_cast<size_t>(wanted));
    rest->copy(reinterpret_cast<char*>(buffer), count);
    rest->erase(0, count);
    *given = static_cast<LONG>(count);
    return 0;
}

void FillRichText(PageWindow& w) {
    const DialogFonts& fonts = w.pages.fonts;
    // The view gets the fixed font and a white background before the text goes in, and the RTF is
    // given the same charset, face and size.
    SendMessageA(w.view, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.fixed), FALSE);
    SendMessageA(w.view, EM_SETBKGNDCOLOR, 0, RGB(255, 255, 255));
    RtfFont font{fonts.charset, fonts.fixedFace, fonts.points, 0};
    // On the CPU page tab stops are as wide as 21 dashes in the fixed font, turned into twips at
    // 15 per pixel as at 96 dpi; a 147-pixel run gives 2205 twips.
    if (w.page == DialogPage::Cpu) {
        HDC dc = GetDC(w.view);
        HGDIOBJ old = SelectObject(dc, fonts.fixed);
        SIZE size{};
        GetTextExtentPoint32A(dc, "---------------------", 21, &size);
        SelectObject(dc, old);
        ReleaseDC(w.view, dc);
        font.tabTwips = size.cx * 15;
    }
    // Only pages without columns come here, so every page other than General and Assembler is
    // treated as the CPU page.
    const RtfPage kind = w.page == DialogPage::General     ? RtfPage::General
                         : w.page == DialogPage::Assembler ? RtfPage::Assembler
                                                           : RtfPage::Cpu;
    std::string rtf = PageRtf(kind, SectionOf(w.pages.exception, w.page), font);
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&rtf), 0, ReadRtf};
    SendMessageA(w.view, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
}

// A missing module counts as not analysed; anything but a program or a runtime package is shown as
// a library.
int ModuleImage(const TFaultraModuleInfo* module) {
    switch (module ? module->ModuleKind : kModuleNotAnalysed) {
        case kModuleProgram:
            return TListViewItems::kProgramImage;
        case kModuleRuntimePackage:
            return TListViewItems::kPackageImage;
    }
    return TListViewItems::kLibraryImage;
}

int ImageByExtension(const std::string& path) {
    // Compared in upper case, so "core.bpl" and "CORE.BPL" both give the package image; any other
    // extension gives the library image.
    const std::string extension = base::UpperAscii(base::ExtensionOf(path));
    if (extension == ".BPL" || extension == ".DPL") return TListViewItems::kPackageImage;
    if (extension == ".EXE") return TListViewItems::kProgramImage;
    return TListViewItems::kLibraryImage;
}

// One group per thread, the exception thread's first as the call stack has
// it; a running thread's group after the first stands apart by an empty
// row.
void FillCallStack(PageWindow& w) {
    const ExceptionBeingHandled& exception = w.pages.exception;
    const TFaultraStackList* stack = exception.record.StackTrace;
    if (!stack) return;
    const TFaultraModuleOptionsEx& options = *exception.options;
    // ShownKinds holds one bit per entry kind, and a kind of 32 or more has no bit and is skipped;
    // a kind 3 entry shows only when bit 3 (value 8) is set.
    const uint32_t shown = ShownKinds(options);
    const ThreadFactsLookup noFacts;
    const ThreadFactsLookup& facts = exception.report ? exception.report->threadFacts : noFacts;
    const TFaultraStackEntry* last = nullptr;
    for (size_t i = 0; i < stack->count(); ++i) {
        const TFaultraStackEntry& entry = (*stack)[i];
        if (entry.Kind >= 32 || !((shown >> entry.Kind) & 1)) continue;
        // Unit entries of the program's own module are left out.
        if (entry.Kind == kKindUnit && entry.Module && entry.Module->ModuleKind == kModuleProgram) continue;
        // `last` is the previous shown entry, so skipped entries never split a group; a new group
        // starts at the first shown entry, at a change of thread or live-stack flag, and at any
        // first-address entry.
        const bool startsGroup =
            !last || entry.ThreadId != last->ThreadId || entry.LiveStack != last->LiveStack || entry.IsFirstAddress;
        if (startsGroup) {
            // The blank row also ends the run of groups in TListViewItems, so the next group row
            // is not indented under the one before.
            if (last && entry.LiveStack) w.items->AddRow({"", "", "", "", "", ""}, "", false, 0, -1);
            // The header is the group row's first cell too, for whoever
            // reads the list rather than looking at it.
            const std::string header = CallStackGroupHeader(entry, options, facts, false);
            // The colour code is 1 for a live stack plus 2 for a first address, so it runs from 0
            // to 3; TListViewItems picks the header colour from it.
            w.items->AddRow({header, "", "", "", "", ""}, header, true,
                            (entry.LiveStack ? 1 : 0) + 2 * (entry.IsFirstAddress ? 1 : 0), -1);
        }
        std::vector<std::string> cells = CallStackCells(entry);
        // The second cell is emptied for an entry with no module or of unknown kind.
        if (!entry.Module || entry.Kind == kKindUnknown) cells[1].clear();
        w.items->AddRow(cells, "", false, 0,
                        entry.Kind == kKindLine ? TListViewItems::kSourceImage : ModuleImage(entry.Module));
        last = &entry;
    }
}

void FillModules(PageWindow& w) {
    // The modules list recorded with the exception when it has one, else the list ProcessModules
    // gives now.
    const TFaultraModulesList& modules =
        w.pages.exception.record.LoadedModules ? *w.pages.exception.record.LoadedModules : ProcessModules();
    for (size_t i = 0; i < modules.count(); ++i)
        w.items->AddRow(ModuleCells(modules[i]), "", false, 0, ImageByExtension(modules[i].FilePath));
}

void FillProcesses(PageWindow& w) {
    const TFaultraProcessesList& processes = RunningProcesses();
    for (size_t i = 0; i < processes.count(); ++i)
        w.items->AddRow(ProcessCells(processes[i]), "", false, 0, TListViewItems::kProgramImage);
}

void FillList(PageWindow& w, const PageKind& kind) {
    const TFaultraModuleOptionsEx& options = *w.pages.exception.options;
    // The list font must be set before any row is added, because the first AddRow measures the
    // indent with it and makes the bold font from it.
    SendMessageA(w.view, WM_SETFONT, reinterpret_cast<WPARAM>(w.pages.fonts.list), FALSE);
    SendMessageA(w.view, LVM_SETBKCOLOR, 0, RGB(255, 255, 255));
    SendMessageA(w.view, LVM_SETTEXTBKCOLOR, 0, RGB(255, 255, 255));
    SendMessageA(w.view, LVM_SETTEXTCOLOR, 0, RGB(0, 0, 0));
    // Columns go in before TListViewItems is made and given rows, because its first AddRow reads
    // their alignments.
    for (size_t i = 0; i < kind.columns.size(); ++i) {
        const Column& column = kind.columns[i];
        const std::string header = options.GetText(column.header);
        LVCOLUMNA entry{};
        entry.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        entry.fmt = column.right ? LVCFMT_RIGHT : LVCFMT_LEFT;
        entry.cx = SavedWidth(column);
        entry.pszText = const_cast<char*>(header.c_str());
        entry.iSubItem = static_cast<int>(i);
        SendMessageA(w.view, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&entry));
    }
    SendMessageA(w.view, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    w.items = std::make_unique<TListViewItems>(w.view);
    // Redraw is off while the rows go in, so the list paints once when it is turned back on.
    SendMessageA(w.view, WM_SETREDRAW, FALSE, 0);
    if (w.page == DialogPage::CallStack) FillCallStack(w);
    if (w.page == DialogPage::Modules) FillModules(w);
    if (w.page == DialogPage::Processes) FillProcesses(w);
    SendMessageA(w.view, WM_SETREDRAW, TRUE, 0);
}

// Called at WM_DESTROY, so widths the user dragged to are there for the next dialog; the keys come
// from the same table, crossed ones included.
void SaveColumnWidths(const PageWindow& w, const PageKind& kind) {
    for (size_t i = 0; i < kind.columns.size(); ++i)
        WriteDialogSetting("Coordinates", kind.columns[i].widthKey,
                           std::to_string(SendMessageA(w.view, LVM_GETCOLUMNWIDTH, i, 0)));
}

// Reads at most 255 characters of one cell. Trimming drops the space prefix that AddRow puts
// before the first cell of indented rows.
std::string CellText(HWND list, int item, int column) {
    char text[256] = "";
    LVITEMA cell{};
    cell.iSubItem = column;
    cell.pszText = text;
    cell.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, item, reinterpret_cast<LPARAM>(&cell));
    return base::Trimmed(text);
}

// The cursor in the list's client coordinates, which is how ToggleAt compares it with the item
// rectangle.
POINT CursorInList(HWND list) {
    POINT point{};
    GetCursorPos(&point);
    ScreenToClient(list, &point);
    return point;
}

// A click folds a group when it hits the sign; an activation of a group row
// (or any row without a line) folds it anyway, of a row with a line hands
// its place in the source to the development environment.
void Notified(PageWindow& w, const NMHDR& header) {
    // Only notifications from this page's own list are handled, and only once it has items.
    if (header.hwndFrom != w.view || !w.items) return;
    const int selected = static_cast<int>(SendMessageA(w.view, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
    if (selected < 0) return;
    if (header.code == NM_CLICK && w.page == DialogPage::CallStack) {
        w.items->ToggleAt(selected, CursorInList(w.view), true);
    } else if (header.code == LVN_ITEMACTIVATE && w.page == DialogPage::CallStack) {
        const std::string line = CellText(w.view, selected, 5);
        // An empty column 5 means no source line: the row folds like a group row, with no sign hit
        // needed.
        if (line.empty()) return w.items->ToggleAt(selected, CursorInList(w.view), false);
        SendSourceLocation(SourceLocationOf(CellText(w.view, selected, 0), CellText(w.view, selected, 2),
                                            CellText(w.view, selected, 3), CellText(w.view, selected, 4), line));
    }
}

INT_PTR CALLBACK PageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that come before WM_INITDIALOG find no PageWindow yet and are left to the default
    // handling.
    auto* w = reinterpret_cast<PageWindow*>(GetWindowLongPtrA(window, DWLP_USER));
    if (!w && message != WM_INITDIALOG) return FALSE;
    if (IsUserActivity(message)) w->pages.activity();
    switch (message) {
        case WM_INITDIALOG: {
            w = reinterpret_cast<PageWindow*>(lParam);
            SetWindowLongPtrA(window, DWLP_USER, lParam);
            w->view = GetDlgItem(window, kView);
            const PageKind& kind = KindOf(w->page);
            const TFaultraModuleOptionsEx& options = *w->pages.exception.options;
            // The label is set even when the view is missing; the page then stays empty.
            SendDlgItemMessageA(window, kLabel, WM_SETFONT, reinterpret_cast<WPARAM>(w->pages.fonts.normal), FALSE);
            SetDlgItemTextA(window, kLabel, options.GetText(kind.labelText).c_str());
            if (!w->view) return FALSE;
            if (kind.columns.empty())
                FillRichText(*w);
            else
                FillList(*w, kind);
            return FALSE;
        }
        case WM_DRAWITEM:
            if (!w->items) return FALSE;
            // Rows are drawn by TListViewItems; a rich-text page has no items and leaves the
            // message unhandled.
            return w->items->DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        case WM_NOTIFY:
            Notified(*w, *reinterpret_cast<const NMHDR*>(lParam));
            return FALSE;
        case WM_DESTROY:
            // Widths are saved while the list still exists, before the items and their GDI objects
            // are freed.
            if (w->items) SaveColumnWidths(*w, KindOf(w->page));
            w->items.reset();
            return FALSE;
        case WM_NCDESTROY:
            SetWindowLongPtrA(window, DWLP_USER, 0);
            // WM_NCDESTROY is the last message the window gets, so the PageWindow made by Activate
            // is freed here, with the slot cleared first.
            delete w;
            return FALSE;
    }
    return FALSE;
}

// Found from this function's own address, so the templates load from the module that holds this
// code.
HMODULE OwnModule() { return base::ModuleContaining(reinterpret_cast<const void*>(&OwnModule)); }

}  // namespace

bool PageTabs::Shown(DialogPage page) const {
    switch (page) {
        case DialogPage::Modules:
        case DialogPage::Processes:
            return modulesSections;
        case DialogPage::Assembler:
        case DialogPage::Cpu:
            return cpuSections;
        default:
            return true;
    }
}

DialogPage PageTabs::PageAt(int position) const {
    // Positions past a missing pair move up by two. With no modules sections, position 2 is
    // Assembler (4); with neither pair, 2 becomes 6 and falls back to General.
    if ((position == 2 || position == 3) && !modulesSections) position += 2;
    if ((position == 4 || position == 5) && !cpuSections) position += 2;
    return position >= 0 && position < kDialogPageCount ? static_cast<DialogPage>(position) : DialogPage::General;
}

int PageTabs::PositionOf(DialogPage page) const {
    // Pages from Assembler on move back two tabs when the modules sections are left out, so Cpu
    // (5) sits at 3.
    int position = static_cast<int>(page);
    if (position >= 4 && !modulesSections) position -= 2;
    return position;
}

TDialogPages::TDialogPages(ExceptionBeingHandled& exception, HWND tabControl, const DialogFonts& fonts,
                           std::function<void()> activity)
    : exception(exception), fonts(fonts), activity(std::move(activity)), tabControl_(tabControl) {}

TDialogPages::~TDialogPages() {
    if (page_) DestroyWindow(page_);
}

void TDialogPages::Activate(DialogPage page) {
    activity();
    // The old page is destroyed before the new one is made, so one page window exists at a time;
    // its WM_NCDESTROY frees its own PageWindow.
    if (page_) DestroyWindow(page_);
    auto* window = new PageWindow{*this, page};
    page_ = CreateDialogParamA(OwnModule(), KindOf(page).templateName, tabControl_, PageProcedure,
                               reinterpret_cast<LPARAM>(window));
    if (!page_) {
        // The PageWindow never reached a window, so it is freed here and no page is shown.
        delete window;
        return;
    }
    Place();
}

void TDialogPages::Place() {
    if (!page_) return;
    RECT area{};
    GetClientRect(tabControl_, &area);
    // TCM_ADJUSTRECT with FALSE shrinks the client rectangle to the display area below the tabs,
    // which then grows 3 pixels to the left and 1 up.
    SendMessageA(tabControl_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    area.left -= 3;
    area.top -= 1;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    MoveWindow(page_, area.left, area.top, width, height, TRUE);
    // Inside the page the label takes a 14-pixel line at the top, and the view starts at 20 and
    // stops 4 pixels short of the bottom and 8 short of the width.
    MoveWindow(GetDlgItem(page_, kView), area.left + 3, 20, width - 8, height - 24, TRUE);
    MoveWindow(GetDlgItem(page_, kLabel), 3, 3, width - 8, 14, TRUE);
}

}  // namespace faultra
