#pragma once
#include <string>
#include <vector>

#include "crash/config/ExceptionFilters.h"
#include "crash/config/OptionValues.h"

namespace moduledata {

// A module's options as an options source file states them; whatever the
// file does not name keeps its default.
struct OptionsSource {
    faultra::OptionValues values;
    std::vector<faultra::TFaultraExceptionFilter> filters;
};

// Reads the text format (UTF-8; texts become Windows-1252):
//   # comment
//   Name = value          an option by its name; Booleans true/false,
//                         numbers decimal or 0x hexadecimal, bit sets as
//                         numbers or as bit names separated by blanks
//   Text 17 = value       a text by its index
//   Filter = Class | Message | ErrorKind | DialogChoice | HandlerKind | Action [| disabled]
// In values, \r and \n stand for carriage return and line feed.
// Errors raise std::runtime_error naming the line.
OptionsSource ParseOptionsSource(const std::string& text);

}  // namespace moduledata
