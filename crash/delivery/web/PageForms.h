#pragma once
#include <optional>
#include <string>

namespace faultra {

// Form values read from a page whose line breaks have been made blanks, as
// the web form client gives it. Element and attribute names are matched
// ignoring case.

// The value of the first input named `name` whose value is not empty.
std::optional<std::string> InputValue(const std::string& page, const std::string& name);
// The trimmed text of the first textarea named `name`.
std::optional<std::string> TextAreaText(const std::string& page, const std::string& name);
// The value of the first option marked "selected" of the first select named
// `name`, empty when none is; nothing when there is no such select.
std::optional<std::string> SelectedValue(const std::string& page, const std::string& name);
// The value of the first option of the select `name` whose text (without
// entities) equals `text` ignoring case, empty when none does; nothing when
// there is no such select.
std::optional<std::string> OptionValue(const std::string& page, const std::string& name, const std::string& text);

// The text after the n-th (from 1) occurrence of `marker`, up to a blank, a
// quote, "&", "<", ">" or a backslash; empty when there are fewer occurrences.
std::string NumberAfter(const std::string& page, const std::string& marker, int occurrence = 1);

// A counted title ("[v1.0 - 3]: ...") with its counter one higher; a title
// without a valid counter unchanged; nothing when the counter is at its limit.
std::optional<std::string> CountedTitle(const std::string& title);

// `text`, or `text` and `extra` separated by a "---" paragraph when `extra` is not empty.
std::string JoinTexts(const std::string& text, const std::string& extra);

}  // namespace faultra
