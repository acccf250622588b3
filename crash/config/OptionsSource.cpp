/*
 * Parses a line-based options text into an OptionsSource, starting from a given set of values.
 * Each line that is not a comment splits at its first '=' into a name and a value. "Filter" lines
 * become exception filters, and "Text N" lines set one entry of the text set. Every other name is
 * looked up in a table of option fields built from the FAULTRA_OPTIONS list. Assign picks the
 * conversion from the member's type: strings are unescaped and converted from UTF-8 to
 * Windows-1252, Booleans accept only true or false, and integers are numbers or named bit sets
 * bounded by the type's largest option value.
 */
#include "crash/config/OptionsSource.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <variant>

#include "base/PlainText.h"

namespace faultra {
namespace {

using Member = std::variant<bool OptionValues::*, uint8_t OptionValues::*, uint16_t OptionValues::*,
                            uint32_t OptionValues::*, uint64_t OptionValues::*, std::string OptionValues::*>;

// One option as the text names it: the member it sets, held in the variant so Assign can recover
// the member's type, and the bit names its value may use.
struct Field {
    const char* name;
    Member member;
    faultra::BitNames bits;
};

#define MODULEDATA_OPTION_FIELD(Type, Name, Default, Names, ...) Field{#Name, &OptionValues::Name, Names},
// The extra arguments of FAULTRA_OPTIONS are empty here, so filters and texts get no entries; the
// parser recognises those by name instead.
const Field Fields[] = {FAULTRA_OPTIONS(MODULEDATA_OPTION_FIELD, , )};
#undef MODULEDATA_OPTION_FIELD

// Windows-1252's characters 0x80 to 0x9F; 0 where it has none.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

char Windows1252Of(char32_t character) {
    // Below 0x80 and from 0xA0 to 0xFF the code point and the Windows-1252 byte agree, so the
    // value is cast directly. Other characters are searched in the table, and a match at position
    // i becomes byte 0x80 + i. Zero entries never match, since any character reaching the loop is
    // at least 0x80.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return static_cast<char>(character);
    for (int i = 0; i < 32; ++i)
        if (kWindows1252High[i] == character) return static_cast<char>(0x80 + i);
    throw std::runtime_error("text not representable in Windows-1252");
}

std::string WindowsText(const std::string& utf8) {
    std::string output;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The sequence length comes from the lead byte's high bits: 110xxxxx gives 2, 1110xxxx
        // gives 3 and 11110xxx gives 4. A continuation byte or any other lead gives 0 and is
        // rejected.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > utf8.size()) throw std::runtime_error("text is not UTF-8");
        // 0x7F >> length keeps the payload bits of the lead: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For C3 A9 the lead gives 3 and the continuation adds 0x29, making (3 <<
        // 6) | 0x29 = 0xE9.
        char32_t character = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) throw std::runtime_error("text is not UTF-8");
            character = (character << 6) | (next & 0x3F);
        }
        output += Windows1252Of(character);
        i += length;
    }
    return output;
}

std::string Unescaped(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '\\' && (next == 'r' || next == 'n' || next == '\\')) {
            ++i;
            result += next == 'r' ? '\r' : next == 'n' ? '\n' : '\\';
        } else {
            result += text[i];
        }
    }
    // Escapes are undone first, so the characters they produce pass through the Windows-1252
    // conversion like any other.
    return WindowsText(result);
}

uint64_t Number(const std::string& text, uint64_t largest) {
    if (text.empty()) throw std::runtime_error("a number is missing");
    char* end = nullptr;
    errno = 0;
    // Base 0 lets strtoull read a 0x prefix as hexadecimal and a leading 0 as octal.
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    // strtoull accepts a minus sign and negates the result, so a leading '-' is rejected here.
    // errno catches overflow, and a leftover character catches trailing text.
    if (*end != '\0' || errno != 0 || value > largest || text[0] == '-')
        throw std::runtime_error("'" + text + "' is not a number up to " + std::to_string(largest));
    return value;
}

uint64_t BitSet(const std::string& text, faultra::BitNames names, uint64_t largest) {
    // A leading digit, or a field without bit names, means a plain number. Otherwise each
    // blank-separated word is a bit name whose position in names is its bit: with names {A, B, C},
    // "A C" gives 0b101 = 5. Repeated names are harmless, and text with no words gives 0.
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
                // Every integer width, uint64_t included, goes through BitSet with the largest
                // value its type allows.
                values.*member = static_cast<Value>(BitSet(text, field.bits, faultra::kLargestOptionValue<Value>));
            }
        },
        field.member);
}

TFaultraExceptionFilter Filter(const std::string& text) {
    std::vector<std::string> parts;
    std::istringstream stream(text);
    // getline splits on every '|', so neither the class nor the message can contain one.
    for (std::string part; std::getline(stream, part, '|');) parts.push_back(base::Trimmed(part));
    // Six parts make an enabled filter. A seventh part is accepted only if it reads disabled, and
    // then the parts.size() == 6 test sets Enabled to false.
    if (parts.size() != 6 && !(parts.size() == 7 && parts[6] == "disabled"))
        throw std::runtime_error("a filter needs: Class | Message | ErrorKind | DialogChoice | HandlerKind | Action");
    return {parts.size() == 6,         Unescaped(parts[0]),
            Unescaped(parts[1]),       static_cast<uint8_t>(Number(parts[2], 255)),
            static_cast<uint8_t>(Number(parts[3], 255)), static_cast<uint8_t>(Number(parts[4], 255)),
            static_cast<uint8_t>(Number(parts[5], 255))};
}

}  // namespace

OptionsSource ParseOptionsSource(const std::string& text, OptionsSource start) {
    OptionsSource source = std::move(start);
    std::istringstream lines(text);
    // Every line is counted, blank and comment lines too, so the reported line number matches the
    // text.
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        const std::string content = base::Trimmed(line);
        if (content.empty() || content[0] == '#') continue;
        try {
            // Only the first '=' splits, so a value may itself contain '='.
            const size_t equals = content.find('=');
            if (equals == std::string::npos) throw std::runtime_error("expected 'Name = value'");
            const std::string name = base::Trimmed(content.substr(0, equals));
            const std::string value = base::Trimmed(content.substr(equals + 1));
            if (name == "Filter") {
                source.filters.push_back(Filter(value));
            } else if (name.rfind("Text ", 0) == 0) {
                // The index is bounded by TextCount - 1, so it always addresses an existing text.
                const uint64_t index = Number(base::Trimmed(name.substr(5)), TextCount - 1);
                source.values.Texts[index] = Unescaped(value);
            } else {
                const auto field = std::find_if(std::begin(Fields), std::end(Fields),
                                                [&name](const Field& f) { return name == f.name; });
                if (field == std::end(Fields)) throw std::runtime_error("unknown option '" + name + "'");
                Assign(source.values, *field, value);
            }
        } catch (const std::runtime_error& error) {
            // Only std::runtime_error is rethrown with the line number; other exceptions pass
            // through unchanged.
            throw std::runtime_error("line " + std::to_string(number) + ": " + error.what());
        }
    }
    return source;
}

}  // namespace faultra
