/*
 * Implements the table-utility entry points over a process-wide set of session handles. TUInit
 * hands out a handle and TUExit takes it back. Each table call first checks its handle, then the
 * path, through CheckTableArgs. TUVerifyTable runs the Paradox verifier with progress sent to the
 * engine, returns the worst finding level, and can also write the findings to an error table.
 * TUFillCURProps reads a table's facts into a caller's property record as little-endian 16-bit
 * values. Every function returns an engine status, and a nonzero status means failure.
 */
#include "app/engine/TableUtility.h"

#include <cstring>
#include <set>
#include <string>

#include "app/engine/Engine.h"
#include "app/engine/EngineStatus.h"
#include "app/engine/paradox/Bytes.h"
#include "app/engine/paradox/ErrorTable.h"
#include "app/engine/paradox/Family.h"
#include "app/engine/paradox/FileReader.h"
#include "app/engine/paradox/TableFacts.h"
#include "app/engine/paradox/Verifier.h"

namespace {

// A path of 260 characters passes, and one of 261 gets kPathTooLong.
constexpr size_t kMaxPath = 260;

std::set<uint16_t>& Sessions() {
    static std::set<uint16_t> sessions;
    return sessions;
}

bool IsFullPath(const std::string& name) {
    // A name counts as full when it starts with a slash or backslash, or has a colon second, as in
    // "C:x". Any other name is joined onto the private folder.
    return (!name.empty() && (name[0] == '/' || name[0] == '\\')) || (name.size() > 1 && name[1] == ':');
}

std::string BaseName(const std::string& path) {
    const std::string name = paradox::FileNameOf(path);
    // Drops everything from the last dot of the file part: "CUST.DB" becomes "CUST". A name
    // without a dot stays whole.
    return name.substr(0, name.find_last_of('.'));
}

// True when `candidate` would be a file of the family of `table`.
bool InFamily(const std::string& candidate, const std::string& table) {
    // The extension is not compared, so "C:\d\CUST.PX" is in the family of "c:\d\cust.db".
    return paradox::SameName(paradox::FolderOf(candidate), paradox::FolderOf(table)) &&
           paradox::SameName(BaseName(candidate), BaseName(table));
}

uint16_t CheckTableArgs(uint16_t handle, const char* tablePath) {
    // Checks run in this order: handle, then empty path, then length.
    if (!Sessions().count(handle)) return engine::kInvalidHandle;
    if (!tablePath || !*tablePath) return engine::kInvalidParameter;
    if (std::strlen(tablePath) > kMaxPath) return engine::kPathTooLong;
    return engine::kOk;
}

}  // namespace

uint16_t TUInit(uint16_t* handle) {
    if (!handle) return engine::kInvalidParameter;
    static uint16_t next = 0;
    // Wraps from 65535 to 0, skips 0, and steps past any handle still in use.
    do next = uint16_t(next + 1);
    while (next == 0 || Sessions().count(next));
    Sessions().insert(next);
    *handle = next;
    return engine::kOk;
}

// An unknown handle, or one already closed, gives kInvalidHandle.
uint16_t TUExit(uint16_t handle) { return Sessions().erase(handle) ? engine::kOk : engine::kInvalidHandle; }

uint16_t TUVerifyTable(uint16_t handle, const char* tablePath, const char* driverType, const char* errorTable,
                       const char* /*password*/, int32_t /*options*/, int32_t* errorLevel) {
    if (const uint16_t status = CheckTableArgs(handle, tablePath)) return status;
    if (!errorLevel) return engine::kInvalidParameter;
    // A null or empty driver type means Paradox. The name is compared case-blind.
    if (driverType && *driverType && !paradox::SameName(driverType, "PARADOX")) return engine::kUnsupportedDriver;
    std::string errorPath;
    if (errorTable && *errorTable) {
        errorPath = IsFullPath(errorTable) ? errorTable : paradox::JoinPath(engine::PrivateDir(), errorTable);
        // Writing the error table into the family of the table being verified would overwrite one
        // of that table's own files.
        if (InFamily(errorPath, tablePath)) return engine::kInvalidParameter;
    }
    paradox::Findings findings;
    const auto outcome = paradox::VerifyTable(tablePath, [](paradox::Phase phase, unsigned percent) {
        engine::ReportProgress(uint8_t(phase), percent);
    }, findings);
    // On any failed outcome, *errorLevel is left as the caller set it.
    switch (outcome) {
    case paradox::VerifyOutcome::Done: break;
    case paradox::VerifyOutcome::NotFound: return engine::kTableNotFound;
    case paradox::VerifyOutcome::InUse: return engine::kTableInUse;
    case paradox::VerifyOutcome::ReadError: return engine::kReadError;
    }
    *errorLevel = findings.level();
    // The level is stored before the write. If kErrorTableNotWritten is returned, the level is
    // still valid.
    if (!errorPath.empty() && !paradox::WriteErrorTable(errorPath, findings)) return engine::kErrorTableNotWritten;
    return engine::kOk;
}

uint16_t TUFillCURProps(uint16_t handle, const char* tablePath, void* properties) {
    if (const uint16_t status = CheckTableArgs(handle, tablePath)) return status;
    if (!properties) return engine::kInvalidParameter;
    paradox::TableFacts facts;
    switch (paradox::ReadTableFacts(tablePath, facts)) {
    case paradox::FactsResult::Ok: break;
    case paradox::FactsResult::NotFound: return engine::kTableNotFound;
    case paradox::FactsResult::InUse: return engine::kTableInUse;
    case paradox::FactsResult::NotATable: return engine::kNotATable;
    case paradox::FactsResult::ReadError: return engine::kReadError;
    }
    auto* record = static_cast<uint8_t*>(properties);
    // The caller must supply kTableProps bytes. Offsets not listed below read as zero.
    std::memset(record, 0, kTableProps);
    using namespace tableprops;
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
    for (const auto& [offset, value] : values) paradox::WriteLE16(record + offset, value);
    return engine::kOk;
}
