#pragma once
#include <string>

namespace crashlab {

// Writes the XML copy of the reports in the lab's log to `path`. Raises
// std::runtime_error when there is no log yet, and the file errors of
// reading the log or writing the copy.
void WriteLogXmlCopy(const std::string& path);

}  // namespace crashlab
