#pragma once
#include <cstdint>

namespace engine {

// 16-bit statuses of the engine and of the table utility; 0 is success.
enum Status : uint16_t {
    kOk = 0,
    kNoSession = 0x0101,
    kInvalidHandle = 0x0102,
    kInvalidParameter = 0x0103,
    kEndOfList = 0x0104,
    kAliasNotFound = 0x0201,
    kAliasNotDesktop = 0x0202,
    kConfigUnreadable = 0x0203,
    kAliasFolderUnreadable = 0x0204,
    kTableNotFound = 0x0301,
    kTableInUse = 0x0302,
    kReadError = 0x0303,
    kNotATable = 0x0304,
    kUnsupportedDriver = 0x0305,
    kPathTooLong = 0x0306,
    kErrorTableNotWritten = 0x0401,
    kCannotRebuild = 0x0402,
    kBackupFailed = 0x0403,
    kRebuildNotWritten = 0x0404,
    kDescriptionMismatch = 0x0405,
    kSqlSyntax = 0x0501,
    kSqlUnknownTable = 0x0502,
    kSqlUnknownField = 0x0503,
    kSqlTypeMismatch = 0x0504,
    kSqlTableDamaged = 0x0505,
    kSqlNotWritten = 0x0506,
};

// The engine's text for a status, in the program's language.
const char* StatusText(uint16_t status);

// Raises the engine error (engine::EEngineError) for a non-zero status.
void CheckStatus(uint16_t status);

}  // namespace engine
