#pragma once
#include <string>
#include <vector>

namespace app {

// The rows of "TablesParadoxErros.txt" for one batch run: alias, table and
// status in columns 30, 30 and 5 wide; a longer name is written whole and
// pushes the rest of its row to the right.
class BatchReport {
public:
    void addRow(const std::string& alias, const std::string& table, bool ok);

    // The heading and separator above the rows, every line ended by CR LF.
    // False when the file could not be written whole.
    bool save(const std::string& path) const;

    const std::vector<std::string>& rows() const { return rows_; }

private:
    std::vector<std::string> rows_;
};

// The report's place: the executable's folder, whatever the current one.
std::string BatchReportPath();

}  // namespace app
