#pragma once
#include <string>
#include <vector>

#include "engine/paradox/Finding.h"

namespace engine::paradox {

// Writes the findings of a verification as a table with one row per problem:
// Check (A30), Block (I), Record (I), Description (A120). A last row says how
// many problems were not listed when there were more than the ceiling.
bool WriteErrorTable(const std::string& path, const Findings& findings);

// Reads such a table back (levels are not stored: they come back as 0).
// False when it is not a readable error table.
bool ReadErrorTable(const std::string& path, std::vector<Finding>& rows);

}  // namespace engine::paradox
