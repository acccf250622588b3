#pragma once
#include <cstdint>
#include <string>

#include "engine/AliasConfig.h"
#include "engine/EngineStatus.h"

#ifdef _WIN32
#define ENGINE_CALLBACK __stdcall
#else
#define ENGINE_CALLBACK
#endif

namespace engine {

// The record that describes an alias, as the application reads it.
#pragma pack(push, 1)
struct DatabaseDesc {
    char name[32];        // 0
    char description[32]; // 32
    char physicalDir[261];// 64
    char driverType[32];  // 325
};
#pragma pack(pop)
static_assert(sizeof(DatabaseDesc) == 357);

constexpr int32_t kGeneralProgressCallback = 23;
constexpr uint8_t kRebuildPhase = 8;  // phases 0-2 are verification's
constexpr uint16_t kProgressRecordSize = 268;

// Called on the thread that made the library call, from inside that call.
// Returning 0 lets the operation go on.
typedef int32_t(ENGINE_CALLBACK* EngineCallback)(int32_t type, intptr_t clientData, void* buffer);

using ListHandle = uint32_t;

// Reads the alias configuration and makes the engine ready; any name works,
// the application uses "Session1". Reading it again replaces the aliases.
// No file means no aliases; a file that cannot be read or parsed gives
// kConfigUnreadable.
uint16_t StartSession(const char* sessionName);
uint16_t EndSession();

uint16_t OpenAliasList(ListHandle* list);
uint16_t NextAlias(ListHandle list, DatabaseDesc* desc);  // kEndOfList after the last
uint16_t DescribeAlias(const char* alias, DatabaseDesc* desc);

// Tables (.DB files) of a desktop alias matching a pattern such as "*.*", with
// or without their extension, sorted by name. A desktop folder holds no
// system tables, so none are ever listed. A folder that is missing or cannot
// be read gives kAliasFolderUnreadable, never an empty list.
uint16_t OpenTableList(const char* alias, const char* pattern, bool withExtensions, ListHandle* list);
uint16_t NextTable(ListHandle list, char name[261]);
uint16_t CloseList(ListHandle list);

// Registers (or, with no routine, removes) the callback of a type. Only the
// general progress type (23) is ever called, with a buffer of at least 268 bytes.
uint16_t RegisterCallback(int32_t type, intptr_t clientData, uint16_t bufferLength, void* buffer,
                          EngineCallback routine);

// Fills the registered progress record (percentage at 0, phase in the top byte
// of the value at 260) and calls the progress callback, when there is one.
void ReportProgress(uint8_t phase, unsigned percent);

// The folder in which the engine writes its own tables (created on demand).
std::string PrivateDir();

// Which rebuild backups stay once a rebuild has succeeded.
BackupRetention RebuildBackupRetention();

}  // namespace engine
