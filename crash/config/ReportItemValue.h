#pragma once
#include <string>
#include <string_view>

namespace faultra {

// Items of a label-and-value group in report text: "  2.8 Count   : 1". The
// log reads and rewrites stored reports through these, the report formatter
// writes values with the same rules.

// A value as an item line carries it: lone line breaks made CR LF; when it
// has several lines, ": " written ":_", empty lines ".", and every line
// after the first led by one blank.
std::string FormatItemValue(std::string_view value);

// The value of item `label` ("2.8") in a report, its lines joined by CR LF
// with ":_" and "." undone and the whole trimmed; empty when the report has
// no such item.
std::string ReportItemValue(std::string_view report, std::string_view label);

// Replaces the value of item `label`; a report without the item gets it as a
// new line after the last of items 1 to 19 of its group, `labelText` padded
// so that its ": " lines up with theirs. False when neither is possible.
bool SetReportItemValue(std::string& report, std::string_view label, std::string_view value,
                        std::string_view labelText);

}  // namespace faultra
