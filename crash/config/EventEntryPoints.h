#pragma once
#include <cstdint>

#include "crash/config/ExceptionRecord.h"

namespace faultra {

// How one module's runtime reaches another module's event handlers: every
// module that carries the runtime exports these entry points by name. Flags
// travel as one byte; lists as a view whose owner takes lines back.
struct FaultraTextList {
    uint32_t Count;
    const char* const* Items;
    void* Owner;
    void(__stdcall* Append)(void* owner, const char* line);
};

using FlagEntryPoint = void(__stdcall*)(TFaultraExceptionRecord record, uint8_t* flag);
using ActionEntryPoint = void(__stdcall*)(TFaultraExceptionRecord record, int32_t action, uint8_t* flag);
using ListEntryPoint = void(__stdcall*)(TFaultraExceptionRecord record, const FaultraTextList* list);
// The password travels as a length byte followed by up to 255 characters.
using PasswordRequestEventEx = void(__stdcall*)(TFaultraExceptionRecord record, uint8_t* shortString,
                                                int32_t maxLength);
using PasswordRequestEvent = void(__stdcall*)(uint8_t* shortString, int32_t maxLength);

constexpr const char* kExceptionNotifyEntry = "FaultraLog_ExceptionNotifyEvent";
constexpr const char* kHandledExceptionNotifyEntry = "FaultraLog_HandledExceptionNotifyEvent";
constexpr const char* kExceptionActionNotifyEntry = "FaultraLog_ExceptionActionNotifyEvent";
constexpr const char* kExceptionErrorNotifyEntry = "FaultraLog_ExceptionErrorNotifyEvent";
constexpr const char* kCustomDataRequestEntry = "FaultraLog_CustomDataRequestEventEx";
constexpr const char* kAttachedFilesRequestEntry = "FaultraLog_AttachedFilesRequestEvent";
constexpr const char* kCustomWebFieldsRequestEntry = "FaultraLog_CustomWebFieldsRequestEvent";
constexpr const char* kCustomButtonClickEntry = "FaultraLog_CustomButtonClickEvent";
constexpr const char* kPasswordRequestEntry = "FaultraLog_PasswordRequestEvent";
constexpr const char* kPasswordRequestExEntry = "FaultraLog_PasswordRequestEventEx";

}  // namespace faultra
