#pragma once
#include <string>

namespace faultra {

// "driver name (driver version)" of the default printer; empty without one
// or without the printing functions.
std::string DefaultPrinterText();

}  // namespace faultra
