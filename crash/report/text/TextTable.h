#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace faultra {

using TableCells = std::vector<std::string>;

// The columns of a report table: each as wide as its label and its widest
// cell, and at least its minimum. Rows are "|" + each cell padded (or cut)
// to its width + "|", rules as long as a row.
class TextTable {
public:
    TextTable(TableCells labels, std::vector<size_t> minimumWidths);

    void widen(const TableCells& cells);
    size_t width(size_t column) const { return widths_.at(column); }

    std::string rule() const;                             // with CR LF
    std::string row(const TableCells& cells) const;       // with CR LF
    std::string oneCellRow(std::string_view text) const;  // with CR LF
    std::string separator() const { return oneCellRow(std::string(innerWidth(), '-')); }
    // Title, rule, labels, rule; the rows; rule and an empty line.
    std::string render(std::string_view title, const std::vector<TableCells>& rows) const;
    std::string head(std::string_view title) const;
    std::string foot() const { return rule() + "\r\n"; }

private:
    size_t innerWidth() const;

    TableCells labels_;
    std::vector<size_t> widths_;
};

// A table's title with its short rule and an empty line, where its section
// is switched off.
std::string TableTitleOnly(std::string_view title);

// Text cut to `width` or padded with blanks to it.
std::string FitCell(std::string_view text, size_t width);

}  // namespace faultra
