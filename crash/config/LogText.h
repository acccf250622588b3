#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace faultra {

// The text of a log file: the reports one after another, each followed by
// exactly three line breaks in all (its last line's and two empty lines).

// The report as the log holds it: lone line breaks made CR LF, its trailing
// line breaks made exactly three.
std::string StoredReport(std::string_view report);

// The reports of a log file's text, each as StoredReport gives it and
// beginning with its first line; pieces without a table are dropped.
std::vector<std::string> SplitLogText(std::string_view text);

}  // namespace faultra
