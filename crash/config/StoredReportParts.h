#pragma once
#include <string>
#include <string_view>

namespace faultra {

// The parts of a stored report, found by the layout alone (labels may be in
// any language): the general part, then five sections, each a title line
// ending in ":" over a line of hyphens, the call stack, modules and
// processes as tables.
enum class ReportSection { CallStack, Modules, Processes, Assembler, Cpu };

// What follows the product's name on the first line: "6.0.20" of "FaultraLog 6.0.20".
std::string ReportVersion(std::string_view report);
// True when the report's version is below major.minor.
bool ReportOlderThan(std::string_view report, int major, int minor);

// The text before the title of the first table, without trailing empty lines.
std::string GeneralPartOf(std::string_view report);
// The first table, from its top rule to the rule that closes it.
std::string TablePartOf(std::string_view report);
// A section from its title to the next one, without trailing empty lines;
// reports older than 6.0 carry only the call stack of them.
std::string SectionOf(std::string_view report, ReportSection section);

}  // namespace faultra
