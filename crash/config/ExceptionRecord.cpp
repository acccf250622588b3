/*
 * Keeps one module-wide pointer to the current exception record, null until set; callers own the
 * record.
 */
#include "crash/config/ExceptionRecord.h"

namespace faultra {
namespace {

TFaultraExceptionRecord* current = nullptr;

}  // namespace

TFaultraExceptionRecord* CurrentExceptionRecord() { return current; }
void SetCurrentExceptionRecord(TFaultraExceptionRecord* newCurrent) { current = newCurrent; }

}  // namespace faultra
