#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "crash/config/ModuleDataFormat.h"

namespace faultra {

// The runtime is inside one of its own guarded operations: module data read
// now skips the password question and the debug data.
bool InternalOperationBusy();
void SetInternalOperationBusy(bool busy);

// The bytes of the module's "QXDATA" resource (the module holds them).
std::optional<ByteReader> DataResourceBytes(HMODULE module);

bool HasDataResource(HMODULE module);
bool HasAppendedData(HMODULE module);
int StoredDataVersion(HMODULE module);
bool HasUsableData(HMODULE module);

// Reads the module's data into `target`: its options and, unless busy, its
// debug data. False, with default options and no debug data, when the data is
// missing or unusable.
bool LoadModuleData(HMODULE module, ModuleDataTarget& target);

// Address of a well-known routine in the main module, or null.
void* FindWellKnownRoutine(uint8_t id);

// The answers a module's own password-request entry points give.
using PasswordRequestEventEx = void(__stdcall*)(const void* record, uint8_t* shortString, int32_t maxLength);
using PasswordRequestEvent = void(__stdcall*)(uint8_t* shortString, int32_t maxLength);

// Asks this process's own handlers when a library's module does not know its
// password; the events issue installs it.
void SetProcessPasswordQuestion(PasswordQuestion question);

}  // namespace faultra
