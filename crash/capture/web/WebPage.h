#pragma once
#include <string>

namespace faultra {

class TFaultraModuleOptionsEx;

// The button that takes the reader back to the page before.
extern const char kWebPageButton[];

// The text with its markup characters, double blanks and line breaks
// written so that a browser shows it as it is.
std::string HtmlEscaped(const std::string& text);

// The error page for `text` in the options' page template, with a new page
// identifier at its end.
std::string BuildWebPage(const std::string& text, const TFaultraModuleOptionsEx& options);

// The identifier comment of the page built last; empty before the first.
std::string LastPageIdentifier();

}  // namespace faultra
