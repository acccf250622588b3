#pragma once
#include <string>
#include <vector>

#include "crash/config/ExceptionFilters.h"
#include "crash/config/OptionValues.h"

namespace faultra {

// A module's options as an options text states them, over a starting set
// (the defaults unless given): whatever the text does not name keeps its
// value, filters it names are added. The module data builder reads the
// options of a program's source with it, and a program can read the same
// text at run time.
struct OptionsSource {
    OptionValues values;
    std::vector<TFaultraExceptionFilter> filters;
};

// Reads the text format (UTF-8; texts become Windows-1252):
//   # comment
//   Name = value          an option by its name; Booleans true/false,
//                         numbers decimal or 0x hexadecimal, bit sets as
//                         numbers or as bit names separated by blanks
//   Text 17 = value       a text by its index
//   Filter = Class | Message | ErrorKind | DialogChoice | HandlerKind | Action [| disabled]
// In values, \r and \n stand for carriage return and line feed, and \\ for
// one backslash (a path such as C:\\root needs it before an r or n).
// Errors raise std::runtime_error naming the line.
OptionsSource ParseOptionsSource(const std::string& text, OptionsSource start = {});

}  // namespace faultra
