/*
 * Parses a line-based options text into option values and exception filters. `Fields` is generated
 * from the `FAULTRA_OPTIONS` list and maps each option name to a pointer to its member. `Assign`
 * then dispatches on that member's type through `std::visit`: strings are unescaped and converted
 * to Windows-1252, Booleans read true or false, and integers are read as numbers or bit names,
 * bounded by the type's largest option value. Every helper reports errors with
 * `std::runtime_error`, which `ParseOptionsSource` rethrows with the line number in front.
 */
#include "tools/moduledata/OptionsSource.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <variant>

namespace moduledata {
namespace {

using faultra::OptionValues;
using Member = std::variant<bool OptionValues::*, uint8_t OptionValues::*, uint16_t OptionValues::*,
                            uint32_t OptionValues::*, uint64_t OptionValues::*, std::string OptionValues::*>;

struct Field {
    const char* name;
    Member member;
    faultra::BitNames bits;
};

// Each option expands to its name as a string, its member pointer and its bit names; the remaining
// macro arguments are ignored.
#define MODULEDATA_OPTION_FIELD(Type, Name, Default, Names, ...) Field{#Name, &OptionValues::Name, Names},
const Field Fields[] = {FAULTRA_OPTIONS(MODULEDATA_OPTION_FIELD, , )};
#undef MODULEDATA_OPTION_FIELD

// Strips spaces, tabs and carriage returns, so files with CRLF line ends parse alike; an all-blank
// line gives an empty string.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The output buffer is as long as the input, since each Windows-1252 character comes from at least
// one UTF-8 byte. Any character outside Windows-1252 makes `iconv` fail, and that throws. The
// buffer is then cut to the bytes actually written.
std::string WindowsText(const std::string& utf8) {
    iconv_t converter = iconv_open("CP1252", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no UTF-8 to CP1252 converter");
    std::string input = utf8, output(utf8.size(), '\0');
    char* in = input.data();
    char* out = output.data();
    size_t inLeft = input.size(), outLeft = output.size();
    const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (result == static_cast<size_t>(-1)) throw std::runtime_error("text not representable in Windows-1252");
    output.resize(output.size() - outLeft);
    return output;
}

// Only backslash-r and backslash-n are escapes; any other backslash is kept as it is.
std::string Unescaped(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == 'n')) {
            result += text[++i] == 'r' ? '\r' : '\n';
        } else {
            result += text[i];
        }
    }
    return WindowsText(result);
}

// Base 0 accepts decimal, 0x hexadecimal and leading-zero octal. A leading '-' is refused because
// `strtoull` would wrap it to a large value. For example, "0x1F" with 255 as the limit gives 31,
// while "256" throws.
uint64_t Number(const std::string& text, uint64_t largest) {
    if (text.empty()) throw std::runtime_error("a number is missing");
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (*end != '\0' || errno != 0 || value > largest || text[0] == '-')
        throw std::runtime_error("'" + text + "' is not a number up to " + std::to_string(largest));
    return value;
}

uint64_t BitSet(const std::string& text, faultra::BitNames names, uint64_t largest) {
    // A leading digit means a plain number. Otherwise each blank-separated name sets the bit at
    // its position in `names`: with names {A, B, C}, the text "A C" gives 5. Empty text with names
    // present gives 0.
    if (names.empty() || std::isdigit(static_cast<unsigned char>(text[0]))) return Number(text, largest);
    uint64_t set = 0;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        const auto found = std::find_if(names.begin(), names.end(), [&word](const char* name) { return word == name; });
        if (found == names.end()) throw std::runtime_error("unknown bit '" + word + "'");
        set |= uint64_t{1} << (found - names.begin());
    }
    return set;
}

bool Boolean(const std::string& text) {
    if (text == "true") return true;
    if (text == "false") return false;
    throw std::runtime_error("'" + text + "' is neither true nor false");
}

void Assign(OptionValues& values, const Field& field, const std::string& text) {
    std::visit(
        [&](auto member) {
            using Value = std::remove_reference_t<decltype(values.*member)>;
            if constexpr (std::is_same_v<Value, std::string>) {
                values.*member = Unescaped(text);
            } else if constexpr (std::is_same_v<Value, bool>) {
                values.*member = Boolean(text);
            } else {
                values.*member = static_cast<Value>(BitSet(text, field.bits, faultra::kLargestOptionValue<Value>));
            }
        },
        field.member);
}

faultra::TFaultraExceptionFilter Filter(const std::string& text) {
    std::vector<std::string> parts;
    std::istringstream stream(text);
    for (std::string part; std::getline(stream, part, '|');) parts.push_back(Trimmed(part));
    // Six fields make an enabled filter; a seventh field reading "disabled" turns the first member
    // false. The four codes must each be at most 255.
    if (parts.size() != 6 && !(parts.size() == 7 && parts[6] == "disabled"))
        throw std::runtime_error("a filter needs: Class | Message | ErrorKind | DialogChoice | HandlerKind | Action");
    return {parts.size() == 6,         Unescaped(parts[0]),
            Unescaped(parts[1]),       static_cast<uint8_t>(Number(parts[2], 255)),
            static_cast<uint8_t>(Number(parts[3], 255)), static_cast<uint8_t>(Number(parts[4], 255)),
            static_cast<uint8_t>(Number(parts[5], 255))};
}

}  // namespace

OptionsSource ParseOptionsSource(const std::string& text) {
    OptionsSource source;
    std::istringstream lines(text);
    int number = 0;
    // The line number counts every line, blank and comment lines included. A later line for the
    // same option overwrites an earlier one, while filters accumulate in file order. Only the
    // first '=' splits a line, so values may contain '='.
    for (std::string line; std::getline(lines, line);) {
        ++number;
        const std::string content = Trimmed(line);
        if (content.empty() || content[0] == '#') continue;
        try {
            const size_t equals = content.find('=');
            if (equals == std::string::npos) throw std::runtime_error("expected 'Name = value'");
            const std::string name = Trimmed(content.substr(0, equals));
            const std::string value = Trimmed(content.substr(equals + 1));
            if (name == "Filter") {
                source.filters.push_back(Filter(value));
            } else if (name.rfind("Text ", 0) == 0) {
                // A text index must lie between 0 and `TextCount - 1`.
                const uint64_t index = Number(Trimmed(name.substr(5)), faultra::TextCount - 1);
                source.values.Texts[index] = Unescaped(value);
            } else {
                const auto field = std::find_if(std::begin(Fields), std::end(Fields),
                                                [&name](const Field& f) { return name == f.name; });
                if (field == std::end(Fields)) throw std::runtime_error("unknown option '" + name + "'");
                Assign(source.values, *field, value);
            }
        } catch (const std::runtime_error& error) {
            throw std::runtime_error("line " + std::to_string(number) + ": " + error.what());
        }
    }
    return source;
}

}  // namespace moduledata
