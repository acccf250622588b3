#pragma once
#include <string>

namespace configtest {

// A complete report in the layout the report builder writes: two general
// groups (one with a multi-line value), a call stack of two threads,
// modules, processes, assembler and CPU parts, and the three closing line
// breaks. `id` and `count` fill items 2.7 and 2.8.
std::string SampleReport(const std::string& id, const std::string& count = "1");

}  // namespace configtest
