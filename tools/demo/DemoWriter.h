#pragma once
#include <string>
#include <vector>

#include "tools/demo/DemoCatalogue.h"

namespace demo {

struct WrittenTable {
    DemoTable table;
    std::string path;
    unsigned records;  // as written, before any damage
};

// Where the pharmacy keeps its data, as the program sees it.
inline constexpr char kPharmacyRoot[] = "C:\\ORVENTA";

// The file below the demo's root that holds the server database's schema.
inline constexpr char kSchemaFile[] = "esquema-servidor.sql";

// Writes every demo table into <root>/<alias folder>/, damaged as the
// catalogue says, the server's schema into <root>/esquema-servidor.sql and
// the alias configuration into <root>/aliases.ini, for a program that sees
// <root> as `windowsRoot`. Refuses (throws) when an alias folder already
// holds files: the demo never writes over tables it did not make.
std::vector<WrittenTable> WriteDemo(const std::string& root, const std::string& windowsRoot = kPharmacyRoot);

}  // namespace demo
