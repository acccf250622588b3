/*
 * Gives every option a value other than its current one through its setter, by expanding the
 * FAULTRA_OPTIONS list with CHANGE_OPTION. It then sets every text, adds two filters and sets the
 * reproduce steps. Each option gets its own position number, so values read into the wrong field
 * show up as mismatches.
 */
#include "tests/config/OptionsTestSupport.h"

#include <string>

namespace testsupport {

namespace {

// A value other than `value` that also tells the options apart, so that
// options read in a mixed-up order show.
bool OtherValue(bool value, const char*, int) { return !value; }

// The string holds the option's name, non-ASCII text and a CRLF, so each string differs from the
// others and exercises encoding and line breaks.
std::string OtherValue(const std::string&, const char* name, int) { return std::string(name) + ": relatório\r\nfim"; }

template <typename Number>
Number OtherValue(Number value, const char*, int position) {
    constexpr uint64_t largest = faultra::kLargestOptionValue<Number>;
    // The position is repeated in every byte and masked to the type's largest value; position 3
    // gives 0x0303030303030303 before the mask. If that equals the current value, its complement
    // within the mask is used instead.
    const auto other = static_cast<Number>(0x0101010101010101ull * position & largest);
    return other != value ? other : static_cast<Number>(~other & largest);
}

}  // namespace

void ChangeEveryOption(faultra::TFaultraModuleOptions& o) {
    int position = 0;
// The pre-increment gives the options positions 1, 2, 3 and so on, in list order.
#define CHANGE_OPTION(Type, Name, ...) o.Set##Name(OtherValue(o.Name(), #Name, ++position));
    FAULTRA_OPTIONS(CHANGE_OPTION, , )
#undef CHANGE_OPTION
    for (int index = 0; index < faultra::TextCount; ++index) o.SetText(index, "Texto " + std::to_string(index));
    o.Filters().Add({true, "EAccessViolation", "Falha de memória", 1, 3, 2, 2});
    o.Filters().Add({false, "EConvertError", "", 2, 0, 1, 0});
    o.SetReproduceSteps("abri a tabela");
}

}  // namespace testsupport
