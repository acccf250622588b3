#pragma once
#include <windows.h>

#include <string>

namespace faultra {

// The program's items of the general part.

// "Mendora.exe - (description)", the description only when the file has one.
std::string ProgramNameAndDescription();
std::string ProgramVersion();
// The arguments after the program's own name, as typed.
std::string CommandLineParameters(const std::string& commandLine);
// The build stamp (UTC, a date-time value) as a local report date; empty for 0.
std::string CompilationDate(double buildStampUtc);

}  // namespace faultra
