#pragma once
#include <windows.h>

#include <cstdint>

namespace faultra {

class TFaultraModuleOptionsEx;
class TFaultraModulesList;
class TFaultraStackList;

// What the runtime knows of the exception it is handling. Modules of one
// process hand it to each other's entry points by value, so it holds only
// addresses: 36 bytes, the report text and lists owned by the handler.
struct TFaultraExceptionRecord {
    void* RaisedObject;  // the thrown object
    void* RaiseAddress;
    uint32_t RaiseThreadId;
    EXCEPTION_RECORD* OsExceptionInfo;  // null when not readable
    CONTEXT* CpuContext;                // null when not readable
    const char* ReportText;             // null until the report is built
    TFaultraModulesList* LoadedModules;
    TFaultraStackList* StackTrace;
    TFaultraModuleOptionsEx* ActiveOptions;
};
static_assert(sizeof(TFaultraExceptionRecord) == 36, "other modules read the record as 36 bytes");

// The record of the exception being handled, set once its report is made
// (null otherwise).
TFaultraExceptionRecord* CurrentExceptionRecord();
void SetCurrentExceptionRecord(TFaultraExceptionRecord* record);

}  // namespace faultra
