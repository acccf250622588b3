#pragma once
#include <string>
#include <vector>

#include "tools/demo/DemoCatalogue.h"

namespace demo {

// The SQL script that creates the server database's relations for the demo
// tables: one per table the server knows, named as the table without its
// extension in capitals, with the same columns and, where the server
// declares it, the same primary key.
std::string ServerSchema(const std::vector<DemoTable>& tables);

// The relation's name for a table file name ("receitas.db" -> "RECEITAS").
std::string RelationName(const std::string& fileName);

}  // namespace demo
