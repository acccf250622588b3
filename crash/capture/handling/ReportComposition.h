#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "crash/capture/handling/Handler.h"
#include "crash/report/text/ReportText.h"

namespace faultra {

struct HandlerState;
struct TFaultraExceptionRecord;
class TFaultraModuleOptionsEx;

// The class name a report shows for a thrown object ("Unknown exception
// type" when it is not one), which the bug identifier reads too.
std::string ReportTypeName(const void* object);

// The message a report shows: an access violation's rebuilt from the
// system's record, "Unknown error message." for an object that is no
// exception.
std::string ReportMessage(const void* object, const EXCEPTION_RECORD* osRecord);

// Builds the report of the exception being handled, from the record's call
// stack, the module list and the process list, and keeps its pieces for
// the dialogs; answers the full text.
std::string ComposeReport(const HandlerArguments& arguments, const TFaultraExceptionRecord& record,
                          const TFaultraModuleOptionsEx& options, const HandlerState& handling);

// The pieces of the last report built.
const ReportText& LastReport();

// Inserts a group numbered 8 into the last report: "Custom Information"
// from name=value lines (names and values trimmed), or "Request" whose one
// line is the user's text under an empty label. Answers the full text.
enum class InsertedGroup { CustomInformation, Request };
std::string InsertIntoLastReport(InsertedGroup group, const std::vector<std::string>& lines,
                                 const TFaultraModuleOptionsEx& options);

}  // namespace faultra
