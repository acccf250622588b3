#pragma once
#include <string>

namespace demo {

// The engine's alias configuration for the demo, its folders below
// `windowsRoot` as the program sees them (the pharmacy's "C:\ORVENTA"):
// the three desktop aliases, the server database's alias as the pharmacy's
// configuration lists it (never opened as tables), and a private folder
// inside the demo, so that the rebuilds' backups go away with it.
std::string AliasFile(const std::string& windowsRoot);

// Where the generator puts it, below the demo's root.
inline constexpr char kAliasFile[] = "aliases.ini";

}  // namespace demo
