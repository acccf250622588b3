#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace faultra {

class ImportPatchList;

// "WriteFile" of the listed modules, wrapped: what a script writes to its
// standard output is its page, kept as the last page and, when the options
// attach it, written to the last-page file for the report.
void InstallStandardOutputPages(ImportPatchList& patches, const std::vector<std::string>& modules);

// The page a script wrote last, from the last-page file: a script's runs
// are processes of their own. Empty without one.
std::string LastScriptPage();

}  // namespace faultra
