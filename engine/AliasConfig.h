#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// One configured alias: a folder of desktop tables ("STANDARD") or an SQL
// server database (any other driver type, listed but not opened here).
struct Alias {
    std::string name;
    std::string path;
    std::string driverType;
};

// Which rebuild backups are kept once a rebuild has succeeded: the newest
// `perTable` of each table name, and no more than `maxMegabytes` in all
// (oldest removed first); the backup just made always stays.
struct BackupRetention {
    unsigned perTable = 3;
    uint64_t maxMegabytes = 2048;
};

struct AliasConfig {
    std::vector<Alias> aliases;  // in file order
    std::string privateDir;      // where the engine writes its own tables; empty: default
    BackupRetention backups;
};

// Parses the configuration text:
//   [Alias NAME]  Path=...  Type=STANDARD|<SQL driver>
//   [Engine]      PrivateDir=...  BackupsPerTable=N  BackupsMaxMB=N  (N from 1)
//   [Delivery]    the program's own, passed over here
// Lines starting with ';' or '#' are comments; names compare without case.
// Empty result on a malformed line, so that a typo is never half-applied.
std::optional<AliasConfig> ParseAliasConfig(const std::string& text);

// Where the configuration is read from: MENDORA_ALIASES when set, otherwise
// aliases.ini beside the executable.
std::string AliasConfigPath();

// The engine's default private folder: Mendora inside the temporary folder.
std::string DefaultPrivateDir();

}  // namespace engine
