#pragma once
#include <string>

namespace faultra {

// The English name of the system's default language, from the installed
// locales; empty when none matches.
std::string SystemLanguageName();
// The character-set number of the system's default ANSI code page.
std::string SystemCharsetText();

}  // namespace faultra
