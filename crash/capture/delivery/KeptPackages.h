#pragma once
#include <string>

namespace faultra {

// Moves an archive that could not be sent into `folder` under `name` (with
// "_2", "_3"... before its extension when that name is taken, so that no
// kept archive replaces another), then keeps only the 10 last archives of
// the folder by name.
void KeepPackage(const std::string& archive, const std::string& folder, const std::string& name);

}  // namespace faultra
