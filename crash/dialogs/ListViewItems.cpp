/*
 * Keeps the rows of a list view that it draws itself on WM_DRAWITEM, with call-stack groups that
 * can be folded. Each row lives in rows_, and its item points back to it through lParam, so
 * drawing and folding find the row from the item. Group rows nest by how many follow one another
 * before a blank row. ToggleAt inserts or deletes the items under a group while the rows
 * themselves stay. AddRow must come after the list's columns and font are set, and the DC, brushes
 * and bitmaps live from the constructor to the destructor.
 */
#include "crash/dialogs/ListViewItems.h"

#include <commctrl.h>

#include "base/ModuleAddress.h"
#include "base/PlainText.h"
#include "crash/dialogs/TransparentBitmap.h"

namespace faultra {
namespace {

// The first four are row icons and go into the image list in this order; plus and minus are drawn
// directly as group signs.
constexpr const char* kBitmapNames[] = {"QX_DLL", "QX_BPL", "QX_VCL", "QX_PAS", "QX_PLUS", "QX_MINUS"};
constexpr int kPlus = 4;
constexpr int kMinus = 5;
// Pixels the space prefix of an indented row must at least span.
constexpr int kMinimumIndent = 14;

HMODULE OwnModule() { return base::ModuleContaining(reinterpret_cast<const void*>(&OwnModule)); }

int ItemCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

int Alignment(int format) {
    switch (format & LVCFMT_JUSTIFYMASK) {
        case LVCFMT_RIGHT:
            return DT_RIGHT;
        case LVCFMT_CENTER:
            return DT_CENTER;
    }
    return DT_LEFT;
}

// Header colour by colour code: 1 (live stack) is navy, 3 (live and first address) is dark red,
// and 0 and 2 are grey.
COLORREF HeaderColour(int code) {
    switch (code) {
        case 1:
            return RGB(0, 0, 128);
        case 3:
            return RGB(128, 0, 0);
    }
    return RGB(96, 96, 96);
}

}  // namespace

// The list's DC is held for the object's whole life so Prepare can measure text with it; the
// brushes fill row backgrounds, focus frames and separator lines.
TListViewItems::TListViewItems(HWND list)
    : list_(list),
      dc_(GetDC(list)),
      selectedBack_(CreateSolidBrush(RGB(204, 218, 241))),
      plainBack_(CreateSolidBrush(RGB(255, 255, 255))),
      selectedFocus_(CreateSolidBrush(RGB(49, 106, 197))),
      plainFocus_(CreateSolidBrush(RGB(152, 181, 226))),
      groupLine_(CreateSolidBrush(RGB(123, 164, 224))),
      rowLine_(CreateSolidBrush(RGB(206, 203, 194))) {
    for (int i = 0; i < 6; ++i) bitmaps_[i] = LoadBitmapA(OwnModule(), kBitmapNames[i]);
    images_ = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 4);
    // Each bitmap is masked by its own transparent colour, so its background shows through.
    for (int i = 0; i < 4; ++i) ImageList_AddMasked(images_, bitmaps_[i], TransparentColour(bitmaps_[i]));
    SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images_));
}

TListViewItems::~TListViewItems() {
    // The image list is detached from the list before it is destroyed.
    SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    if (images_) ImageList_Destroy(images_);
    for (HBITMAP bitmap : bitmaps_)
        if (bitmap) DeleteObject(bitmap);
    for (HBRUSH brush : {selectedBack_, plainBack_, selectedFocus_, plainFocus_, groupLine_, rowLine_})
        DeleteObject(brush);
    if (boldFont_) DeleteObject(boldFont_);
    ReleaseDC(list_, dc_);
}

// Runs once, at the first AddRow (boldFont_ still null), so the list must by then have its columns
// and font.
void TListViewItems::Prepare() {
    HWND header = reinterpret_cast<HWND>(SendMessageA(list_, LVM_GETHEADER, 0, 0));
    const int columns = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < columns; ++i) {
        LVCOLUMNA column{};
        column.mask = LVCF_FMT;
        SendMessageA(list_, LVM_GETCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
        alignments_.push_back(Alignment(column.fmt));
    }
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(list_, WM_GETFONT, 0, 0));
    SelectObject(dc_, font);
    SetBkMode(dc_, TRANSPARENT);
    SIZE size{};
    // Spaces are added until the prefix is at least 14 pixels wide: with 4-pixel spaces that is 4
    // spaces and an indent step of 16.
    do {
        indentPrefix_ += ' ';
        GetTextExtentPoint32A(dc_, indentPrefix_.c_str(), static_cast<int>(indentPrefix_.size()), &size);
    } while (size.cx < kMinimumIndent);
    indentStep_ = size.cx;
    LOGFONTA bold{};
    // With no font set on the list, the bold font is made from the default GUI font.
    GetObjectA(font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT), sizeof bold, &bold);
    bold.lfWeight = FW_BOLD;
    boldFont_ = CreateFontIndirectA(&bold);
}

void TListViewItems::InsertItem(Row& row, int position) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
    item.iItem = position;
    item.pszText = const_cast<char*>(row.cells.empty() ? "" : row.cells[0].c_str());
    item.iImage = row.imageIndex;
    // The item's lParam points at the Row; rows_ holds each row through a unique_ptr, so that
    // address stays valid as the vector grows.
    item.lParam = reinterpret_cast<LPARAM>(&row);
    const int index = static_cast<int>(SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    for (size_t column = 1; column < row.cells.size(); ++column) {
        LVITEMA cell{};
        cell.iSubItem = static_cast<int>(column);
        cell.pszText = const_cast<char*>(row.cells[column].c_str());
        SendMessageA(list_, LVM_SETITEMTEXTA, index, reinterpret_cast<LPARAM>(&cell));
    }
}

void TListViewItems::AddRow(const std::vector<std::string>& cells, const std::string& groupText, bool isGroupRow,
                            int colourCode, int imageIndex) {
    if (!boldFont_) Prepare();
    auto row = std::make_unique<Row>();
    row->cells = cells;
    row->imageIndex = imageIndex;
    row->isGroupRow = isGroupRow;
    row->colourCode = colourCode;
    row->groupText = groupText;
    std::string joined;
    for (const std::string& cell : cells) joined += cell;
    // A non-group row whose cells are all blank ends a run of groups.
    row->isBlank = !isGroupRow && base::Trimmed(joined).empty();
    // level_ counts group rows since the last blank row. From the second group of a run on, rows
    // get the space prefix and one indent step, so a call stack's second group with no blank row
    // before it is drawn under the first.
    if (isGroupRow) ++level_;
    if (row->isBlank) level_ = 0;
    if (!row->isBlank && level_ >= 2) {
        if (row->cells.empty()) row->cells.emplace_back();
        row->cells[0] = indentPrefix_ + row->cells[0];
        row->indentSteps = 1;
    }
    // previousRow is null for a row after a blank, so the first group of each run has its sign at
    // the left edge.
    row->previousRow = lastRow_;
    lastRow_ = row->isBlank ? nullptr : row.get();
    rows_.push_back(std::move(row));
    InsertItem(*rows_.back(), ItemCount(list_));
}

TListViewItems::Row* TListViewItems::RowOfItem(int itemIndex) const {
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = itemIndex;
    if (!SendMessageA(list_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
    return reinterpret_cast<Row*>(item.lParam);
}

void TListViewItems::ToggleAt(int itemIndex, POINT point, bool requireSignHit) {
    Row* group = RowOfItem(itemIndex);
    if (!group || !group->isGroupRow) return;
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    SendMessageA(list_, LVM_GETITEMRECT, itemIndex, reinterpret_cast<LPARAM>(&bounds));
    const int x = point.x - bounds.left;
    const int y = point.y - bounds.top;
    const int sign = group->previousRow ? indentStep_ : 0;
    // With a sign hit needed, the point must fall 2 to 12 pixels in from the sign's corner; with a
    // 16-pixel step, x runs from 18 to 28 for a group after another row.
    if (requireSignHit && (x < sign + 2 || x > sign + 12 || y < 2 || y > 12)) return;

    group->isOpen = !group->isOpen;
    SendMessageA(list_, WM_SETREDRAW, FALSE, 0);
    size_t at = 0;
    while (rows_[at].get() != group) ++at;
    int position = itemIndex + 1;
    // Opening inserts each row at the next position but stops after a closed nested group, whose
    // rows stay hidden. Closing deletes each shown row at the same position, since the later items
    // move up.
    for (++at; at < rows_.size() && !rows_[at]->isBlank; ++at) {
        Row& row = *rows_[at];
        const bool wasShown = row.isShown;
        row.isShown = group->isOpen;
        if (row.isShown) {
            InsertItem(row, position++);
            if (row.isGroupRow && !row.isOpen) break;
        } else if (wasShown) {
            SendMessageA(list_, LVM_DELETEITEM, position, 0);
        }
    }
    SendMessageA(list_, WM_SETREDRAW, TRUE, 0);
    // The group row itself is redrawn so its sign switches between plus and minus.
    SendMessageA(list_, LVM_REDRAWITEMS, itemIndex, itemIndex);
}

bool TListViewItems::DrawItem(const DRAWITEMSTRUCT& item) {
    // itemData carries the item's lParam, which is the Row; looking it up by index is the second
    // way.
    const Row* row = reinterpret_cast<const Row*>(item.itemData);
    if (!row) row = RowOfItem(static_cast<int>(item.itemID));
    if (!row) return true;
    HDC dc = item.hDC;
    SetBkMode(dc, TRANSPARENT);
    RECT r = item.rcItem;
    const bool selected = item.itemState & ODS_SELECTED;
    // Background and focus frame start 2 pixels past the row's indent.
    const int indent = r.left + row->indentSteps * indentStep_ + 2;
    RECT back{indent, r.top, r.right, r.bottom};
    FillRect(dc, &back, selected ? selectedBack_ : plainBack_);
    if (row->isGroupRow) {
        // A group with colour code 0 moves one indent step to the right.
        if (row->colourCode == 0) r.left += indentStep_;
        RECT line{r.left + 2, r.bottom - 2, r.right, r.bottom};
        FillRect(dc, &line, groupLine_);
        HGDIOBJ old = SelectObject(dc, boldFont_);
        SetTextColor(dc, HeaderColour(row->colourCode));
        RECT text{r.left + 15, r.top - 1, r.right, r.bottom};
        DrawTextA(dc, row->groupText.c_str(), static_cast<int>(row->groupText.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, old);
        DrawTransparentBitmap(dc, bitmaps_[row->isOpen ? kMinus : kPlus], r.left + 1, r.top + 1);
    } else {
        if (row->imageIndex >= 0) ImageList_Draw(images_, row->imageIndex, dc, indent, r.top, ILD_TRANSPARENT);
        if (!row->isBlank) {
            RECT line{indent, r.bottom - 1, r.right, r.bottom};
            FillRect(dc, &line, rowLine_);
        }
        SetTextColor(dc, RGB(0, 0, 0));
        int x = r.left;
        for (size_t column = 0; column < alignments_.size() && column < row->cells.size(); ++column) {
            const int width = static_cast<int>(SendMessageA(list_, LVM_GETCOLUMNWIDTH, column, 0));
            // Cells keep 6 pixels of padding on each side; the first starts 20 in, past the icon,
            // and keeps 2 on the right.
            RECT text{x + (column == 0 ? 20 : 6), r.top, x + width - (column == 0 ? 2 : 6), r.bottom};
            const std::string& cell = row->cells[column];
            DrawTextA(dc, cell.c_str(), static_cast<int>(cell.size()), &text,
                      alignments_[column] | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            x += width;
        }
    }
    if (item.itemState & ODS_FOCUS) {
        // The focus frame is dark when the row is selected and the list has the focus, and light
        // otherwise.
        const bool focused = selected && GetFocus() == list_;
        FrameRect(dc, &back, focused ? selectedFocus_ : plainFocus_);
    }
    // The item counts as drawn even when no Row was found.
    return true;
}

}  // namespace faultra
