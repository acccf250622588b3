/*
 * Implements a session-based engine API over process-wide state. StartSession loads the alias
 * configuration, the list, describe and callback calls require an active session, and EndSession
 * resets everything. Alias and table listings are snapshots stored under increasing handles, read
 * one entry per Next call until kEndOfList, and freed by CloseList or EndSession. A registered
 * progress callback gets a fixed record filled by ReportProgress.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "base/AsciiCase.h"
#include "engine/AliasConfig.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/Family.h"
#include "engine/paradox/FileReader.h"
#include "engine/paradox/FileWriter.h"
#include "engine/paradox/FolderContents.h"

namespace engine {

namespace {

struct Registration {
    intptr_t clientData = 0;
    uint16_t bufferLength = 0;
    void* buffer = nullptr;
    EngineCallback routine = nullptr;
};

// Holds either aliases or table names; next is the cursor that NextAlias or NextTable advances.
struct List {
    std::vector<DatabaseDesc> aliases;
    std::vector<std::string> tables;
    size_t next = 0;
};

// The engine serves the one user-interface thread; its state is process-wide.
struct State {
    bool active = false;
    AliasConfig config;
    std::map<ListHandle, List> lists;
    ListHandle nextList = 1;
    Registration progress;
};

State& Engine() {
    static State state;
    return state;
}

// Zero-fills the field and copies at most size - 1 bytes, so the result is always terminated and
// longer text is cut.
void CopyText(char* to, size_t size, const std::string& text) {
    std::memset(to, 0, size);
    std::memcpy(to, text.data(), std::min(text.size(), size - 1));
}

DatabaseDesc Describe(const Alias& alias) {
    DatabaseDesc desc;
    CopyText(desc.name, sizeof desc.name, alias.name);
    CopyText(desc.description, sizeof desc.description, "");
    CopyText(desc.physicalDir, sizeof desc.physicalDir, alias.path);
    CopyText(desc.driverType, sizeof desc.driverType, alias.driverType);
    return desc;
}

const Alias* FindAlias(const char* name) {
    if (!name) return nullptr;
    for (const Alias& alias : Engine().config.aliases)
        if (engine::paradox::SameName(alias.name, name)) return &alias;
    return nullptr;
}

// Case-insensitive match of '*' and '?' patterns.
bool Matches(const char* pattern, const char* name) {
    if (*pattern == '\0') return *name == '\0';
    // '*' first tries matching nothing, then consumes one character and retries; "ORD*" matches
    // "orders.db" by letting '*' take "ERS.DB".
    if (*pattern == '*') return Matches(pattern + 1, name) || (*name && Matches(pattern, name + 1));
    if (*name == '\0') return false;
    const bool same = *pattern == '?' || base::UpperAsciiChar(*pattern) == base::UpperAsciiChar(*name);
    return same && Matches(pattern + 1, name + 1);
}

bool IsTableFile(const std::string& name) {
    // Requires at least one character before the extension, so a file named just ".DB" is not a
    // table.
    return name.size() > 3 && engine::paradox::SameName(name.substr(name.size() - 3), ".DB");
}

ListHandle AddList(List list) {
    State& state = Engine();
    const ListHandle handle = state.nextList++;
    state.lists.emplace(handle, std::move(list));
    return handle;
}

}  // namespace

uint16_t StartSession(const char* sessionName) {
    if (!sessionName || !*sessionName) return kInvalidParameter;
    AliasConfig config;
    // No file means no aliases; a file that is there but cannot be read is
    // an error, not the same as no file.
    engine::paradox::FileReader file;
    switch (file.open(AliasConfigPath())) {
    case engine::paradox::OpenResult::NotFound: break;
    case engine::paradox::OpenResult::InUse:
    case engine::paradox::OpenResult::Failed: return kConfigUnreadable;
    case engine::paradox::OpenResult::Ok: {
        std::string text(size_t(file.size()), '\0');
        if (file.readAt(0, text.data(), text.size()) != text.size()) return kConfigUnreadable;
        auto parsed = ParseAliasConfig(text);
        if (!parsed) return kConfigUnreadable;
        config = std::move(*parsed);
    }
    }
    // Every failure above returns before this point, so an active session keeps its configuration.
    // A second successful call replaces the configuration but keeps open lists and the callback.
    State& state = Engine();
    state.config = std::move(config);
    state.active = true;
    return kOk;
}

uint16_t EndSession() {
    State& state = Engine();
    if (!state.active) return kNoSession;
    // A fresh State also drops open lists, restarts handles at 1 and removes the callback, so
    // older handles then fail.
    state = State{};
    return kOk;
}

uint16_t OpenAliasList(ListHandle* list) {
    if (!Engine().active) return kNoSession;
    if (!list) return kInvalidParameter;
    List aliases;
    for (const Alias& alias : Engine().config.aliases) aliases.aliases.push_back(Describe(alias));
    *list = AddList(std::move(aliases));
    return kOk;
}

uint16_t NextAlias(ListHandle list, DatabaseDesc* desc) {
    auto it = Engine().lists.find(list);
    // There is no session check: after EndSession the handle is simply unknown. A null output also
    // yields kInvalidHandle.
    if (it == Engine().lists.end() || !desc) return kInvalidHandle;
    if (it->second.next >= it->second.aliases.size()) return kEndOfList;
    *desc = it->second.aliases[it->second.next++];
    return kOk;
}

uint16_t DescribeAlias(const char* name, DatabaseDesc* desc) {
    if (!Engine().active) return kNoSession;
    if (!desc) return kInvalidParameter;
    const Alias* alias = FindAlias(name);
    if (!alias) return kAliasNotFound;
    *desc = Describe(*alias);
    return kOk;
}

uint16_t OpenTableList(const char* aliasName, const char* pattern, bool withExtensions, ListHandle* list) {
    if (!Engine().active) return kNoSession;
    if (!list || !pattern) return kInvalidParameter;
    const Alias* alias = FindAlias(aliasName);
    if (!alias) return kAliasNotFound;
    // The type must be exactly "STANDARD", case included.
    if (alias->driverType != "STANDARD") return kAliasNotDesktop;
    // An unmapped network drive must not pass for a folder without tables.
    const auto names = alias->path.empty() ? std::nullopt : engine::paradox::ReadFolder(alias->path);
    // An empty path and an unreadable folder both give this error.
    if (!names) return kAliasFolderUnreadable;
    List tables;
    for (const std::string& name : *names) {
        // The pattern is matched against the full file name, extension included, before the
        // extension is stripped.
        if (!IsTableFile(name) || !Matches(pattern, name.c_str())) continue;
        tables.tables.push_back(withExtensions ? name : name.substr(0, name.size() - 3));
    }
    std::sort(tables.tables.begin(), tables.tables.end(),
              [](const std::string& a, const std::string& b) { return base::LessIgnoringCase(a, b); });
    *list = AddList(std::move(tables));
    return kOk;
}

uint16_t NextTable(ListHandle list, char name[261]) {
    auto it = Engine().lists.find(list);
    if (it == Engine().lists.end() || !name) return kInvalidHandle;
    if (it->second.next >= it->second.tables.size()) return kEndOfList;
    // Names longer than 260 characters are cut to fit the caller's 261-byte buffer.
    CopyText(name, 261, it->second.tables[it->second.next++]);
    return kOk;
}

uint16_t CloseList(ListHandle list) { return Engine().lists.erase(list) ? kOk : kInvalidHandle; }

uint16_t RegisterCallback(int32_t type, intptr_t clientData, uint16_t bufferLength, void* buffer,
                          EngineCallback routine) {
    if (!Engine().active) return kNoSession;
    if (type != kGeneralProgressCallback) return kInvalidParameter;
    if (!routine) {
        Engine().progress = Registration{};
        return kOk;
    }
    // The engine keeps the caller's buffer pointer, so the buffer must stay valid until the
    // callback is replaced or unregistered, or the session ends.
    if (!buffer || bufferLength < kProgressRecordSize) return kInvalidParameter;
    Engine().progress = Registration{clientData, bufferLength, buffer, routine};
    return kOk;
}

void ReportProgress(uint8_t phase, unsigned percent) {
    const Registration& r = Engine().progress;
    if (!r.routine) return;
    auto* record = static_cast<uint8_t*>(r.buffer);
    std::memset(record, 0, kProgressRecordSize);
    // Percent is capped at 100 in the first two bytes. The phase goes in the top byte of the
    // 32-bit field at offset 260, so phase 2 writes bytes 00 00 00 02 there.
    engine::paradox::WriteLE16(record, uint16_t(std::min(percent, 100u)));
    engine::paradox::WriteLE32(record + 260, uint32_t(phase) << 24);
    r.routine(kGeneralProgressCallback, r.clientData, r.buffer);
}

std::string PrivateDir() {
    const std::string dir = Engine().config.privateDir.empty() ? DefaultPrivateDir() : Engine().config.privateDir;
    // Creates the folder on each call, so callers get an existing path when creation succeeds.
    engine::paradox::MakeFolder(dir);
    return dir;
}

// Without a session or configured values, this gives the defaults of 3 per table and 2048 MB.
BackupRetention RebuildBackupRetention() { return Engine().config.backups; }

}  // namespace engine
