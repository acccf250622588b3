/*
 * Keeps rebuild backups as numbered folders under one folder of the engine's private directory,
 * with one number sequence shared by every table. FreshRebuildFolder takes the number after the
 * highest one found and makes an empty folder for it. PruneRebuildFolders marks older backups for
 * removal, first by a per-table count and then by a size cap, and deletes the marked folders that
 * hold only files.
 */
#include "engine/RebuildBackups.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "base/AsciiCase.h"
#include "base/PathPieces.h"
#include "engine/Engine.h"
#include "engine/paradox/FileWriter.h"
#include "engine/paradox/FolderContents.h"

namespace engine {

namespace {

constexpr const char* kRebuildsFolder = "Reconstrucoes";

struct BackupFolder {
    std::string name;
    std::string table;  // the name before "-<n>", in capitals
    uint64_t number = 0;
    uint64_t bytes = 0;
};

// "<table>-<n>": the table's name and n; nothing for any other name.
std::optional<BackupFolder> ParseBackupName(const std::string& name) {
    const size_t dash = name.rfind('-');
    // The part after the last dash must be 1 to 9 digits and the part before it non-empty:
    // "Clientes-12" gives CLIENTES and 12, "A-B-3" gives A-B and 3, while "-4", "X-" and "X-1a"
    // give nothing.
    if (dash == std::string::npos || dash == 0 || dash + 1 == name.size() || name.size() - dash - 1 > 9)
        return std::nullopt;
    BackupFolder folder{name, base::UpperAscii(name.substr(0, dash))};
    for (size_t i = dash + 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        folder.number = folder.number * 10 + uint64_t(name[i] - '0');
    }
    return folder;
}

// The backup folders in `parent`, oldest first.
std::vector<BackupFolder> BackupFolders(const std::string& parent) {
    std::vector<BackupFolder> folders;
    for (const auto& entry :
         engine::paradox::ReadFolderEntries(parent).value_or(std::vector<engine::paradox::FolderEntry>())) {
        if (!entry.isFolder) continue;
        auto folder = ParseBackupName(entry.name);
        if (!folder) continue;
        const auto files = engine::paradox::ReadFolderEntries(base::JoinPath(parent, entry.name));
        // The size is the sum of what the listing reports for the folder's entries, one level
        // deep, and stays 0 when the folder cannot be read.
        for (const auto& file : files.value_or(std::vector<engine::paradox::FolderEntry>())) folder->bytes += file.size;
        folders.push_back(*folder);
    }
    std::sort(folders.begin(), folders.end(),
              [](const BackupFolder& a, const BackupFolder& b) { return a.number < b.number; });
    return folders;
}

// A backup folder holds files only; one holding anything else is not ours to
// empty, and a file in use stays with its folder.
bool RemoveBackupFolder(const std::string& folder) {
    const auto entries = engine::paradox::ReadFolderEntries(folder);
    if (!entries) return false;
    for (const auto& entry : *entries)
        if (entry.isFolder) return false;
    for (const auto& entry : *entries) engine::paradox::RemoveFile(base::JoinPath(folder, entry.name));
    return engine::paradox::RemoveEmptyFolder(folder);
}

}  // namespace

std::string FreshRebuildFolder(const std::string& tablePath) {
    const std::string parent = base::JoinPath(engine::PrivateDir(), kRebuildsFolder);
    engine::paradox::MakeFolder(parent);
    const std::vector<BackupFolder> folders = BackupFolders(parent);
    // With folders CLIENTES-3 and PEDIDOS-7 present, the next folder of any table is numbered 8.
    uint64_t number = folders.empty() ? 1 : folders.back().number + 1;
    for (unsigned attempt = 0; attempt < 1000; ++attempt, ++number) {
        const std::string folder = base::JoinPath(parent, base::BaseNameOf(tablePath) + "-" + std::to_string(number));
        // The name may be taken meanwhile by another program's rebuild, or by a file.
        engine::paradox::MakeFolder(folder);
        const auto entries = engine::paradox::ReadFolderEntries(folder);
        // The outcome of MakeFolder is not relied on; only a folder that now exists and lists as
        // empty is taken, otherwise the next number is tried, up to 1000 times.
        if (entries && entries->empty()) return folder;
    }
    return {};
}

void PruneRebuildFolders(const std::string& justMade, const BackupRetention& rule) {
    const std::string parent = base::FolderOf(justMade);
    const std::string kept = base::FileNameOf(justMade);
    const std::vector<BackupFolder> folders = BackupFolders(parent);
    std::vector<bool> remove(folders.size(), false);

    std::map<std::string, unsigned> newer;  // per table: backups newer than the one looked at
    // Walking from newest to oldest, each table keeps its first perTable folders: with perTable 2,
    // CLIENTES-1, -4 and -6 keep 6 and 4 and mark 1.
    for (size_t i = folders.size(); i-- > 0;)
        if (newer[folders[i].table]++ >= rule.perTable) remove[i] = true;

    uint64_t total = 0;
    for (size_t i = 0; i < folders.size(); ++i)
        if (!remove[i]) total += folders[i].bytes;
    const uint64_t cap = rule.maxMegabytes * 1024 * 1024;
    // The cap pass removes oldest first among what the count pass kept, skipping justMade, whose
    // size stays in the total.
    for (size_t i = 0; i < folders.size() && total > cap; ++i) {
        if (remove[i] || base::SameTextIgnoringCase(folders[i].name, kept)) continue;
        remove[i] = true;
        total -= folders[i].bytes;
    }

    // justMade is checked again here because the count pass may have marked it.
    for (size_t i = 0; i < folders.size(); ++i)
        if (remove[i] && !base::SameTextIgnoringCase(folders[i].name, kept))
            RemoveBackupFolder(base::JoinPath(parent, folders[i].name));
}

}  // namespace engine
