#pragma once
#include <string>

#include "engine/AliasConfig.h"

// Every rebuild keeps the family as it was, with the records it took out of
// the table, in a folder of its own inside the engine's private folder:
// Reconstrucoes\<table>-<n>.
namespace engine {

// A new, empty folder for a rebuild of the table at `tablePath`. n is one more
// than the highest number of any backup folder there, whatever its table, so
// that the numbers give the order in which the backups were made. Empty when
// no folder can be made.
std::string FreshRebuildFolder(const std::string& tablePath);

// Removes, with everything in them, the backup folders beside `justMade` that
// `rule` does not keep: beyond the newest `perTable` of each table name, then
// the oldest while all of them together exceed the size cap. `justMade` always
// stays; folders and files of other names are left alone.
void PruneRebuildFolders(const std::string& justMade, const BackupRetention& rule);

}  // namespace engine
