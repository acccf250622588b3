#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "crash/config/ExceptionBeingHandled.h"

namespace faultra {

// The class name a report shows for a thrown object ("Unknown exception
// type" when it is not one), which the bug identifier reads too.
std::string ReportTypeName(const void* object);

// The message a report shows: an access violation's rebuilt from the
// system's record, "Unknown error message." for an object that is no
// exception.
std::string ReportMessage(const void* object, const EXCEPTION_RECORD* osRecord);

// Builds the report of the exception being handled, from the record's call
// stack, the module list and the process list, into its pieces (which the
// dialogs read) and its text.
void BuildReport(ExceptionBeingHandled& exception);

// Inserts a group numbered 8 into the report: "Custom Information" from
// name=value lines (names and values trimmed), "Minidump" from name=value
// lines as well, or "Request" whose one line is the user's text under an
// empty label.
enum class InsertedGroup { CustomInformation, Request, Minidump };
void InsertIntoReport(ExceptionBeingHandled& exception, InsertedGroup group, const std::vector<std::string>& lines);

}  // namespace faultra
