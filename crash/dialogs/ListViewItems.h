#pragma once
#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

namespace faultra {

// Rows grouped under header rows on a report-mode list view with the
// owner-drawn fixed style: it keeps the rows and groups itself, inserts and
// removes the control's items as a group folds and unfolds, and draws every
// item (the page hands on WM_DRAWITEM).
class TListViewItems {
public:
    // Row images, the indexes of the control's small-image list.
    enum Image { kNoImage = -1, kLibraryImage = 0, kPackageImage = 1, kProgramImage = 2, kSourceImage = 3 };

    explicit TListViewItems(HWND list);
    ~TListViewItems();
    TListViewItems(const TListViewItems&) = delete;
    TListViewItems& operator=(const TListViewItems&) = delete;

    // Appends a row: a group header (its text, colour code 0-3) or a row of
    // cells; a row of empty cells is a separator that ends a group.
    void AddRow(const std::vector<std::string>& cells, const std::string& groupText, bool isGroupRow, int colourCode,
                int imageIndex);
    // Folds or unfolds the group of the item; `point` in the control's
    // client coordinates must lie on the fold sign when `requireSignHit`.
    void ToggleAt(int itemIndex, POINT point, bool requireSignHit);
    bool DrawItem(const DRAWITEMSTRUCT& item);

private:
    struct Row {
        std::vector<std::string> cells;
        int imageIndex = kNoImage;
        int indentSteps = 0;
        int colourCode = 0;
        bool isGroupRow = false;
        bool isOpen = true;
        bool isBlank = false;
        bool isShown = true;
        std::string groupText;
        Row* previousRow = nullptr;
    };

    void Prepare();
    void InsertItem(Row& row, int position);
    Row* RowOfItem(int itemIndex) const;

    HWND list_;
    HDC dc_;
    HBITMAP bitmaps_[6]{};
    HIMAGELIST images_ = nullptr;
    HBRUSH selectedBack_, plainBack_, selectedFocus_, plainFocus_, groupLine_, rowLine_;
    HFONT boldFont_ = nullptr;
    int indentStep_ = 0;
    std::string indentPrefix_;
    int level_ = 0;
    Row* lastRow_ = nullptr;
    std::vector<int> alignments_;  // DT_ flags by column
    std::vector<std::unique_ptr<Row>> rows_;
};

}  // namespace faultra
