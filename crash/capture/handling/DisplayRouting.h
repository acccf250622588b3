#pragma once
#include <string>

#include "crash/config/ExceptionBeingHandled.h"

namespace faultra {

enum class Display { Console, WebPage, Dialog };

// Where a report goes for the display mode a capture point asked for.
Display RouteOf(DisplayMode mode, bool webProgram, bool consoleProgram);

// The report is to appear on the desktop (not as a web page, not in a
// console program).
bool ReportOnDesktop(DisplayMode mode);

// The console display: the introduction text, a blank line and the report,
// as one line on standard output. False when it could not be written.
bool WriteConsoleReport(const std::string& introduction, const std::string& report);

}  // namespace faultra
