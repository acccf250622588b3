#pragma once
#include <cstdint>
#include <string>

namespace crashlab {

// Applies an options text (the module data builder's format) over the
// options the lab carries, so that any option can be tried without linking
// the lab again. Raises std::runtime_error or rtl::Exception naming what is
// wrong with the file.
void ApplyOptionsFile(const std::string& path);

// The report dialog the lab shows, whatever the options name.
void ApplyDialogKind(uint8_t kind);

}  // namespace crashlab
