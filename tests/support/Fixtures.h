#pragma once
#include <string>

// The team's shared Paradox fixtures (real tables, read-only).
namespace testsupport {

// A fixture by its path below the fixtures' folder ("db/ORDERS.DB").
std::string FixturePath(const std::string& relative);

// Copies every file of the table family `table` (TABLE.*, in any case) from a
// folder of the fixtures into `targetFolder`, under another base name when
// one is given (the extensions kept). The copies can be written.
void CopyTableFamily(const std::string& fixtureFolder, const std::string& table, const std::string& targetFolder,
                     const std::string& newBaseName = {});

}  // namespace testsupport
