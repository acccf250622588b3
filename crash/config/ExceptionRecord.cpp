#include "crash/config/ExceptionRecord.h"

namespace faultra {
namespace {

TFaultraExceptionRecord record{};
TFaultraExceptionRecord* current = nullptr;

}  // namespace

TFaultraExceptionRecord& ExceptionRecord() { return record; }
TFaultraExceptionRecord* CurrentExceptionRecord() { return current; }
void SetCurrentExceptionRecord(TFaultraExceptionRecord* newCurrent) { current = newCurrent; }

}  // namespace faultra
