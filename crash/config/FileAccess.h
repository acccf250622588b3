#pragma once
#include <string>

namespace faultra {

// The whole file, opened for reading while writers are kept out.
// A failure raises rtl::EInOutError with the operating system's code.
std::string ReadWholeFile(const std::string& fileName);

// Creates or truncates the file and writes `data`.
void WriteWholeFile(const std::string& fileName, const std::string& data);

}  // namespace faultra
