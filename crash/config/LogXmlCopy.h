#pragma once
#include <string>
#include <vector>

namespace faultra {

// The XML copy of stored reports: "Doc" holding one "Log" per report with
// elements for its general groups, call stack threads, modules, processes,
// assembler lines and CPU state, values as attributes (a value of several
// lines keeps its CR LF as character references).
std::string LogXmlCopy(const std::vector<std::string>& reports);

}  // namespace faultra
