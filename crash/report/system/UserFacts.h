#pragma once
#include <string>

namespace faultra {

// The user's items of the general part.
std::string LoginName();
std::string RegisteredOwner();
std::string RegisteredOrganization();
// One line per privilege of the process token: its name padded to 31
// characters, " - ON" or " - OFF", CR LF.
std::string ProcessPrivileges();

}  // namespace faultra
