#pragma once
#include <cstdint>

// The table-utility library: sessions, verification and table properties.
// Every call returns a 16-bit status (engine/EngineStatus.h), 0 on success.

constexpr unsigned kTableProps = 432;  // size of the table-properties record

uint16_t TUInit(uint16_t* handle);
uint16_t TUExit(uint16_t handle);

// Verifies the table at `tablePath` (driver type "PARADOX" or empty) and sets
// `errorLevel` to 0-4. The problems found are written to `errorTable`, a table
// named relative to the engine's private folder unless the name is a full
// path. The table's own files are only read, and a table that another program
// is writing gives kTableInUse. `password` and `options` are accepted for
// compatibility: encrypted tables are reported at level 4 instead.
uint16_t TUVerifyTable(uint16_t handle, const char* tablePath, const char* driverType, const char* errorTable,
                       const char* password, int32_t options, int32_t* errorLevel);

// The seven counts of the rebuild description (RebuildDescription.h), in this
// order: fields, indexes, security, validity checks, referential-integrity
// descriptions, optional parameters, optional-data length.
uint16_t TUGetCRTblDescCount(uint16_t handle, const char* tablePath, uint16_t* fields, uint16_t* indexes,
                             uint16_t* security, uint16_t* validity, uint16_t* referential, uint16_t* optionalParams,
                             uint16_t* optionalData);

// Fills the arrays a rebuild description points to, from the table's header.
uint16_t TUFillCRTblDesc(uint16_t handle, void* description, const char* tablePath, const char* password);

// Rebuilds the table (paradox/Rebuild.h). Names that are not full paths are
// placed in a folder of their own for this rebuild, inside the engine's
// private folder (RebuildBackups.h); once the rebuild has succeeded, the
// backups the retention rule no longer keeps are removed.
uint16_t TURebuildTable(uint16_t handle, const char* tablePath, const char* driverType, const char* backupName,
                        const char* keyViolationName, const char* problemName, void* description);

// Fills the 432-byte table-properties record; see README for the values.
uint16_t TUFillCURProps(uint16_t handle, const char* tablePath, void* properties);

// Where each value of the table-properties record lies (16-bit each).
namespace engine::tableprops {
constexpr unsigned kFields = 295, kRecordSize = 299, kIndexes = 303, kValidityChecks = 305,
                   kReferentialChecks = 307, kRestructureVersion = 335, kAuxPasswords = 345, kCodePage = 347,
                   kTableLevel = 351, kBlockSize = 387;
}
