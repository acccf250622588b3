#pragma once
#include <string>

namespace faultra {

// Creates `folder` and every missing parent; true when it exists afterwards.
bool ForceFolders(const std::string& folder);

// Keeps `path` (environment references expanded) when the file can be used
// there, else moves it into the runtime's data folder (with a subfolder named
// after the program when asked). False when neither place works.
bool CheckPathWithFallback(std::string& path, bool programSubfolder, bool mustExist);

// The computer's name made fit for a file name.
std::string ComputerNameForFileName();

}  // namespace faultra
