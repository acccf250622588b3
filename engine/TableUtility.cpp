/*
 * Implements the table-utility entry points on top of a process-wide set of open session handles.
 * TUInit issues a handle and TUExit releases it. Each other call first checks the handle and path
 * through CheckTableArgs. It then reads the table's facts, or runs the verifier or the rebuilder,
 * and maps each outcome of the paradox layer to an engine status code. Verification and rebuild
 * report their progress through engine::ReportProgress. They also reject output names that
 * InFamily judges to be files of the table itself.
 */
#include "engine/TableUtility.h"

#include <cstring>
#include <set>
#include <string>

#include "base/PathPieces.h"
#include "engine/Engine.h"
#include "engine/EngineStatus.h"
#include "engine/RebuildBackups.h"
#include "engine/RebuildDescription.h"
#include "engine/paradox/Bytes.h"
#include "engine/paradox/ErrorTable.h"
#include "engine/paradox/Family.h"
#include "engine/paradox/Rebuild.h"
#include "engine/paradox/TableFacts.h"
#include "engine/paradox/Verifier.h"

namespace {

// A path longer than this many characters gives kPathTooLong; a path of exactly 260 characters
// passes.
constexpr size_t kMaxPath = 260;

// A function-local static, created on first use, that holds every handle TUInit has issued and
// TUExit has not yet erased; every call shares it.
std::set<uint16_t>& Sessions() {
    static std::set<uint16_t> sessions;
    return sessions;
}

// A name counts as full when it starts with a slash or backslash, or when its second character is
// a colon. So "\\srv\\t.db" and "C:t.db" are full, while "data\\t.db" is joined to a folder by the
// callers.
bool IsFullPath(const std::string& name) {
    return (!name.empty() && (name[0] == '/' || name[0] == '\\')) || (name.size() > 1 && name[1] == ':');
}

// True when `candidate` would be a file of the family of `table`.
bool InFamily(const std::string& candidate, const std::string& table) {
    // Both the folder part and the base-name part must agree under SameName, so a difference that
    // SameName ignores still counts as the same family.
    return engine::paradox::SameName(base::FolderOf(candidate), base::FolderOf(table)) &&
           engine::paradox::SameName(base::BaseNameOf(candidate), base::BaseNameOf(table));
}

// The order of the checks decides which status the caller sees: unknown handle, then null or empty
// path, then length. The result is kOk (0) on success, so callers test it with `if (status)`.
uint16_t CheckTableArgs(uint16_t handle, const char* tablePath) {
    if (!Sessions().count(handle)) return engine::kInvalidHandle;
    if (!tablePath || !*tablePath) return engine::kInvalidParameter;
    if (std::strlen(tablePath) > kMaxPath) return engine::kPathTooLong;
    return engine::kOk;
}

// The final return covers any value outside the listed enumerators.
uint16_t ReadFacts(const char* tablePath, engine::paradox::TableFacts& facts) {
    switch (engine::paradox::ReadTableFacts(tablePath, facts)) {
    case engine::paradox::FactsResult::Ok: return engine::kOk;
    case engine::paradox::FactsResult::NotFound: return engine::kTableNotFound;
    case engine::paradox::FactsResult::InUse: return engine::kTableInUse;
    case engine::paradox::FactsResult::NotATable: return engine::kNotATable;
    case engine::paradox::FactsResult::ReadError: return engine::kReadError;
    }
    return engine::kReadError;
}

// A null or empty driver type is taken to mean Paradox.
bool IsParadoxDriver(const char* driverType) {
    return !driverType || !*driverType || engine::paradox::SameName(driverType, "PARADOX");
}

}  // namespace

// Handles run from 1 upward and skip 0 and any handle still open. After 65535 the counter wraps to
// 0, which the loop skips, so the next handle is 1 again if that one is free.
uint16_t TUInit(uint16_t* handle) {
    if (!handle) return engine::kInvalidParameter;
    // The counter persists across calls, so a handle just closed is not issued again until the
    // numbers wrap.
    static uint16_t next = 0;
    do next = uint16_t(next + 1);
    while (next == 0 || Sessions().count(next));
    Sessions().insert(next);
    *handle = next;
    return engine::kOk;
}

// erase returns the number of elements removed, so an unknown or already-closed handle gives
// kInvalidHandle.
uint16_t TUExit(uint16_t handle) { return Sessions().erase(handle) ? engine::kOk : engine::kInvalidHandle; }

uint16_t TUVerifyTable(uint16_t handle, const char* tablePath, const char* driverType, const char* errorTable,
                       const char* /*password*/, int32_t /*options*/, int32_t* errorLevel) {
    if (const uint16_t status = CheckTableArgs(handle, tablePath)) return status;
    if (!errorLevel) return engine::kInvalidParameter;
    if (!IsParadoxDriver(driverType)) return engine::kUnsupportedDriver;
    std::string errorPath;
    if (errorTable && *errorTable) {
        // A relative error-table name is placed inside the engine's private folder.
        errorPath = IsFullPath(errorTable) ? errorTable : base::JoinPath(engine::PrivateDir(), errorTable);
        // An error table that would be one of the verified table's own files is rejected before
        // anything is read.
        if (InFamily(errorPath, tablePath)) return engine::kInvalidParameter;
    }
    engine::paradox::Findings findings;
    // The verifier's phase is narrowed to uint8_t for the progress callback.
    const auto outcome = engine::paradox::VerifyTable(tablePath, [](engine::paradox::Phase phase, unsigned percent) {
        engine::ReportProgress(uint8_t(phase), percent);
    }, findings);
    // On the early returns `errorLevel` stays as the caller left it.
    switch (outcome) {
    case engine::paradox::VerifyOutcome::Done: break;
    case engine::paradox::VerifyOutcome::NotFound: return engine::kTableNotFound;
    case engine::paradox::VerifyOutcome::InUse: return engine::kTableInUse;
    case engine::paradox::VerifyOutcome::ReadError: return engine::kReadError;
    }
    *errorLevel = findings.level();
    // The level is set before the error table is written, so a caller still gets `errorLevel` when
    // this write fails with kErrorTableNotWritten.
    if (!errorPath.empty() && !engine::paradox::WriteErrorTable(errorPath, findings)) return engine::kErrorTableNotWritten;
    return engine::kOk;
}

uint16_t TUGetCRTblDescCount(uint16_t handle, const char* tablePath, uint16_t* fields, uint16_t* indexes,
                             uint16_t* security, uint16_t* validity, uint16_t* referential, uint16_t* optionalParams,
                             uint16_t* optionalData) {
    // Every output pointer is checked before the table is read, so on any failure none of the
    // seven outputs is written.
    if (const uint16_t status = CheckTableArgs(handle, tablePath)) return status;
    uint16_t* const outs[] = {fields, indexes, security, validity, referential, optionalParams, optionalData};
    for (uint16_t* out : outs)
        if (!out) return engine::kInvalidParameter;
    engine::paradox::TableFacts facts;
    if (const uint16_t status = ReadFacts(tablePath, facts)) return status;
    const engine::rebuilddesc::Counts c = engine::rebuilddesc::CountsOf(facts);
    const uint16_t values[] = {c.fields, c.indexes, c.security, c.validity, c.referential, c.optionalParams,
                               c.optionalData};
    // `outs` and `values` hold the seven counts in the same order, so each count goes to its
    // matching pointer.
    for (size_t i = 0; i < 7; ++i) *outs[i] = values[i];
    return engine::kOk;
}

uint16_t TUFillCRTblDesc(uint16_t handle, void* description, const char* tablePath, const char* /*password*/) {
    if (const uint16_t status = CheckTableArgs(handle, tablePath)) return status;
    if (!description) return engine::kInvalidParameter;
    engine::paradox::TableFacts facts;
    if (const uint16_t status = ReadFacts(tablePath, facts)) return status;
    // A false result from Fill is reported as kInvalidParameter.
    return engine::rebuilddesc::Fill(static_cast<uint8_t*>(description), tablePath, facts) ? engine::kOk
                                                                                    : engine::kInvalidParameter;
}

uint16_t TURebuildTable(uint16_t handle, const char* tablePath, const char* driverType, const char* backupName,
                        const char* keyViolationName, const char* problemName, void* description) {
    // Checks run cheapest first: handle and path, then driver, then the three names, then the
    // description, and only then is the table read.
    if (const uint16_t status = CheckTableArgs(handle, tablePath)) return status;
    if (!IsParadoxDriver(driverType)) return engine::kUnsupportedDriver;
    const char* const names[] = {backupName, keyViolationName, problemName};
    for (const char* name : names)
        if (!name || !*name) return engine::kInvalidParameter;
    if (!description) return engine::kInvalidParameter;
    engine::paradox::TableFacts facts;
    // A file that is not a table is reported as kCannotRebuild here rather than kNotATable.
    if (const uint16_t status = ReadFacts(tablePath, facts)) return status == engine::kNotATable ? engine::kCannotRebuild : status;
    if (!engine::rebuilddesc::Matches(static_cast<const uint8_t*>(description), tablePath, facts))
        return engine::kDescriptionMismatch;

    // The rebuild folder is created lazily: FreshRebuildFolder runs only for the first relative
    // name, and every later relative name shares that folder. If all names are full paths, no
    // folder is created and no pruning happens.
    std::string folder;
    auto place = [&](const char* name) {
        if (IsFullPath(name)) return std::string(name);
        if (folder.empty()) folder = engine::FreshRebuildFolder(tablePath);
        return base::JoinPath(folder, name);
    };
    // The description's error table is the rebuild's log.
    const std::string logName = engine::rebuilddesc::ErrorTableOf(static_cast<const uint8_t*>(description));
    // When the description names no error table, the log target stays empty, and the loop below
    // skips empty targets.
    const engine::paradox::RebuildTargets targets{place(backupName), place(keyViolationName), place(problemName),
                                                  logName.empty() ? std::string() : place(logName.c_str())};
    // Each target must have a folder part and must not be a file of the table's family.
    for (const std::string* target : {&targets.backup, &targets.keyViolations, &targets.problems, &targets.log})
        if (!target->empty() && (InFamily(*target, tablePath) || base::FolderOf(*target).empty()))
            return engine::kInvalidParameter;

    engine::paradox::RebuildCounts counts;
    // Rebuild progress is reported under kRebuildPhase with only a percentage.
    const auto outcome = engine::paradox::RebuildTable(tablePath, targets, [](unsigned percent) {
        engine::ReportProgress(engine::kRebuildPhase, percent);
    }, counts);
    switch (outcome) {
    case engine::paradox::RebuildOutcome::Done:
        // Old rebuild folders are pruned only after a successful rebuild, and only when this
        // rebuild created its own folder.
        if (!folder.empty()) engine::PruneRebuildFolders(folder, engine::RebuildBackupRetention());
        return engine::kOk;
    case engine::paradox::RebuildOutcome::NotFound: return engine::kTableNotFound;
    case engine::paradox::RebuildOutcome::InUse: return engine::kTableInUse;
    case engine::paradox::RebuildOutcome::ReadError: return engine::kReadError;
    case engine::paradox::RebuildOutcome::NotRebuildable: return engine::kCannotRebuild;
    case engine::paradox::RebuildOutcome::BackupFailed: return engine::kBackupFailed;
    case engine::paradox::RebuildOutcome::WriteFailed: return engine::kRebuildNotWritten;
    }
    // This fallback covers any value outside the listed enumerators.
    return engine::kRebuildNotWritten;
}

uint16_t TUFillCURProps(uint16_t handle, const char* tablePath, void* properties) {
    if (const uint16_t status = CheckTableArgs(handle, tablePath)) return status;
    if (!properties) return engine::kInvalidParameter;
    engine::paradox::TableFacts facts;
    if (const uint16_t status = ReadFacts(tablePath, facts)) return status;
    auto* record = static_cast<uint8_t*>(properties);
    // The whole kTableProps-byte record is zeroed first, so every byte not written below reads as
    // 0.
    std::memset(record, 0, kTableProps);
    using namespace engine::tableprops;
    const std::pair<unsigned, uint16_t> values[] = {
        {kFields, facts.fields},
        {kRecordSize, facts.recordSize},
        {kIndexes, facts.indexes},
        {kValidityChecks, facts.validityChecks},
        {kReferentialChecks, facts.referentialChecks},
        {kRestructureVersion, facts.restructureVersion},
        {kAuxPasswords, facts.auxPasswords},
        {kCodePage, facts.codePage},
        {kTableLevel, facts.tableLevel},
        {kBlockSize, facts.blockSize},
    };
    // Each value is written as 16-bit little-endian at its offset. For example, 5 fields puts 5 at
    // byte 295 and 0 at byte 296.
    for (const auto& [offset, value] : values) engine::paradox::WriteLE16(record + offset, value);
    return engine::kOk;
}
