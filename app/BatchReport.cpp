/*
 * Collects one padded row per checked table and writes the rows, under a fixed heading and
 * separator, to a report file in the executable's folder.
 */
#include "app/BatchReport.h"

#include <cstdio>

#include "rtl/Application.h"

namespace app {
namespace {

constexpr const char* kHeading = "             Alias                          Tabela          Status";
constexpr const char* kSeparator = "----------------------------- ----------------------------- ------";

std::string PadRight(const std::string& text, size_t width) {
    // A text at least as wide as the column is kept whole, so "ORVENTA" padded to 30 gains 23
    // blanks, while a 35-character name gains none.
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

}  // namespace

void BatchReport::addRow(const std::string& alias, const std::string& table, bool ok) {
    rows_.push_back(PadRight(alias, 30) + PadRight(table, 30) + PadRight(ok ? "Ok" : "Not Ok", 5));
}

bool BatchReport::save(const std::string& path) const {
    std::string text = std::string(kHeading) + "\r\n" + kSeparator + "\r\n";
    for (const std::string& row : rows_) text += row + "\r\n";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Success needs every byte written and the close to succeed; otherwise the partial file is
    // removed before false is returned.
    if (std::fclose(file) == 0 && written) return true;
    // A report cut short would pass for a complete run.
    std::remove(path.c_str());
    return false;
}

std::string BatchReportPath() {
    const std::string exe = rtl::App().exeName();
    return exe.substr(0, exe.find_last_of('\\')) + "\\TablesParadoxErros.txt";
}

}  // namespace app
