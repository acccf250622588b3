/*
 * Draws fixed-width text tables. Column widths start from the given minimums and grow to fit the
 * labels and each row passed to widen; rendering then pads or cuts every cell to its width.
 */
#include "crash/report/text/TextTable.h"

#include <algorithm>
#include <numeric>

namespace faultra {

std::string FitCell(std::string_view text, size_t width) {
    std::string cell(text.substr(0, width));
    cell.resize(width, ' ');
    return cell;
}

TextTable::TextTable(TableCells labels, std::vector<size_t> minimumWidths)
    : labels_(std::move(labels)), widths_(std::move(minimumWidths)) {
    // Extra minimums are dropped and missing ones start at 0, so there is exactly one width per
    // label.
    widths_.resize(labels_.size(), 0);
    widen(labels_);
}

void TextTable::widen(const TableCells& cells) {
    for (size_t i = 0; i < widths_.size() && i < cells.size(); ++i) widths_[i] = std::max(widths_[i], cells[i].size());
}

size_t TextTable::innerWidth() const {
    // Sums the widths plus one inner bar between columns: widths 3 and 5 give 9, and the row
    // |abc|defgh| is 11 characters, 9 + 2, the length of rule().
    return std::accumulate(widths_.begin(), widths_.end(), size_t{0}) + widths_.size() - 1;
}

std::string TextTable::rule() const { return std::string(innerWidth() + 2, '-') + "\r\n"; }

std::string TextTable::row(const TableCells& cells) const {
    std::string text = "|";
    for (size_t i = 0; i < widths_.size(); ++i) text += FitCell(i < cells.size() ? cells[i] : "", widths_[i]) + "|";
    return text + "\r\n";
}

std::string TextTable::oneCellRow(std::string_view text) const { return "|" + FitCell(text, innerWidth()) + "|\r\n"; }

std::string TextTable::head(std::string_view title) const {
    return std::string(title) + ":\r\n" + rule() + row(labels_) + rule();
}

std::string TextTable::render(std::string_view title, const std::vector<TableCells>& rows) const {
    std::string text = head(title);
    for (const TableCells& cells : rows) text += row(cells);
    return text + foot();
}

std::string TableTitleOnly(std::string_view title) {
    return std::string(title) + ":\r\n" + std::string(title.size() + 1, '-') + "\r\n\r\n";
}

}  // namespace faultra
