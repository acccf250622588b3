#pragma once
#include <string>
#include <vector>

namespace faultra {

// Writes every entry of the archive (deciphered with the password) into
// `folder` under its own name; answers the names, or nothing when the
// archive cannot be read whole.
std::vector<std::string> ExtractArchive(const std::string& archivePath, const std::string& password,
                                        const std::string& folder);

}  // namespace faultra
