/*
 * Parses the linker's MAP text in one forward pass. A Cursor walks the zero-terminated copy of the
 * text and finds the section headers in file order: class segments, detailed segments, publics by
 * name, publics by value, then line-number blocks. It hands each entry to a virtual operation of
 * the derived class. Names are passed as positions into the text and read later through
 * MapNameText. The cursor never moves back, so when a header is missing the search runs to the end
 * of the text and no later section is seen.
 */
#include "MapParser.h"

#include <array>

#include "FileBytes.h"

namespace faultra {

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// -1 marks a non-hex character, which ends the Hex loop.
int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

using HeaderWords = std::array<std::string_view, 4>;
// A header matches when its four words appear in this order on one line, with anything between
// them.
constexpr HeaderWords kClassSegments{"Start", "Length", "Name", "Class"};
constexpr HeaderWords kDetailedSegments{"Detailed", "map", "of", "segments"};
constexpr HeaderWords kPublicsByName{"Address", "Publics", "by", "Name"};
constexpr HeaderWords kPublicsByValue{"Address", "Publics", "by", "Value"};
constexpr std::string_view kLineBlockStart = "Line numbers for";

}  // namespace

// A null name gives an empty view.
std::string_view MapNameText(MapName name) {
    if (!name) return {};
    const char* end = name;
    // Example: "(Main.pas) x" gives "Main.pas", while "Main x" gives "Main".
    if (*name == '(') {
        ++name;
        end = name;
        while (*end && *end != ')' && !IsLineEnd(*end)) ++end;
    } else {
        while (*end && *end != ' ' && *end != '(' && !IsLineEnd(*end)) ++end;
    }
    return {name, static_cast<size_t>(end - name)};
}

// A position in the text that never moves past its end.
class TQXAbstractMapParser::Cursor {
public:
    // Parse passes an end that excludes the terminating zero, so AtEnd holds before it.
    Cursor(const char* begin, const char* end) : p_(begin), end_(end) {}

    bool AtEnd() const { return p_ == end_; }
    bool AtDigit() const { return !AtEnd() && IsDigit(*p_); }
    const char* Position() const { return p_; }

    void SkipWhiteSpace() {
        while (!AtEnd() && (IsBlank(*p_) || IsLineEnd(*p_))) ++p_;
    }
    void SkipBlanks() {
        while (!AtEnd() && IsBlank(*p_)) ++p_;
    }
    // Stops just after the '\n', so a "\r\n" line end is passed whole.
    void NextLine() {
        while (!AtEnd() && *p_ != '\n') ++p_;
        if (!AtEnd()) ++p_;
    }
    // Ends at either '\r' or '\n' without moving the cursor.
    std::string_view RestOfLine() const {
        const char* e = p_;
        while (e != end_ && !IsLineEnd(*e)) ++e;
        return {p_, static_cast<size_t>(e - p_)};
    }
    bool StartsWith(std::string_view text) const {
        return static_cast<size_t>(end_ - p_) >= text.size() && std::string_view(p_, text.size()) == text;
    }
    // Unchecked, so callers skip only text that StartsWith has just matched.
    void Skip(size_t count) { p_ += count; }

    // Shifts in one nibble per hex digit, e.g. "1A" gives 0x1A. More than eight digits keep only
    // the last eight.
    uint32_t Hex() {
        uint32_t value = 0;
        for (int digit; !AtEnd() && (digit = HexValue(*p_)) >= 0; ++p_) value = value << 4 | static_cast<uint32_t>(digit);
        return value;
    }
    uint32_t Decimal() {
        uint32_t value = 0;
        for (; AtDigit(); ++p_) value = value * 10 + static_cast<uint32_t>(*p_ - '0');
        return value;
    }
    // Example: "0001:0000A2F4" gives segment 1, offset 0xA2F4. The segment is cut to 16 bits.
    MapAddress Address() {
        MapAddress address;
        address.segment = static_cast<uint16_t>(Hex());
        if (!AtEnd() && *p_ == ':') {
            ++p_;
            address.offset = Hex();
        }
        return address;
    }
    // Accepts a trailing 'H', so "00000200H" gives 0x200.
    uint32_t Length() {
        uint32_t length = Hex();
        if (!AtEnd() && (*p_ == 'H' || *p_ == 'h')) ++p_;
        return length;
    }
    // Returns the word's start and leaves the cursor after it. MapNameText reads the name later.
    MapName Word() {
        SkipBlanks();
        const char* word = p_;
        while (!AtEnd() && !IsBlank(*p_) && !IsLineEnd(*p_)) ++p_;
        return word;
    }
    // The text after `marker` on the current line, or null.
    MapName AfterOnLine(std::string_view marker) const {
        // Searches only the current line and leaves the cursor where it is.
        std::string_view line = RestOfLine();
        size_t at = line.find(marker);
        return at == std::string_view::npos ? nullptr : line.data() + at + marker.size();
    }

    // Moves past the first line holding the four words in increasing
    // positions; without one the cursor ends at the end of the text.
    bool FindHeader(const HeaderWords& words) {
        while (!AtEnd()) {
            // The line is taken before NextLine, so a match leaves the cursor on the following
            // line.
            std::string_view line = RestOfLine();
            NextLine();
            size_t from = 0;
            bool found = true;
            for (std::string_view word : words) {
                // Searching from the end of the previous word enforces the order, e.g. "Name" must
                // follow "Length".
                size_t at = line.find(word, from);
                if (at == std::string_view::npos) {
                    found = false;
                    break;
                }
                from = at + word.size();
            }
            if (found) {
                // Skipping blank lines lets the entry loops test for a digit at the first entry.
                SkipWhiteSpace();
                return true;
            }
        }
        return false;
    }

private:
    const char* p_;
    const char* end_;
};

// A missing, unreadable or empty file leaves text_ empty, so Loaded is false and Parse does
// nothing.
TQXAbstractMapParser::TQXAbstractMapParser(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(fileName, bytes) || bytes.empty()) return;
    text_.assign(bytes.begin(), bytes.end());
    text_.push_back('\0');
}

TQXAbstractMapParser::TQXAbstractMapParser(std::string_view text) {
    if (text.empty()) return;
    text_.assign(text.begin(), text.end());
    text_.push_back('\0');
}

void TQXAbstractMapParser::Parse() {
    if (text_.empty()) return;
    // The end excludes the appended zero.
    Cursor cursor(text_.data(), text_.data() + text_.size() - 1);

    if (cursor.FindHeader(kClassSegments)) {
        // Every entry line starts with a digit, and the first line that does not ends the section.
        for (; cursor.AtDigit(); cursor.NextLine(), cursor.SkipWhiteSpace()) {
            MapAddress address = cursor.Address();
            cursor.SkipBlanks();
            uint32_t length = cursor.Length();
            MapName group = cursor.Word();
            MapName className = cursor.Word();
            OnClassSegment(address, length, group, className);
        }
    }
    if (cursor.FindHeader(kDetailedSegments)) {
        for (; cursor.AtDigit(); cursor.NextLine(), cursor.SkipWhiteSpace()) {
            MapAddress address = cursor.Address();
            cursor.SkipBlanks();
            uint32_t length = cursor.Length();
            // Each marker gives the position just past "C=" or "M=", or null when the line lacks
            // it.
            OnSegment(address, length, cursor.AfterOnLine("C="), cursor.AfterOnLine("M="));
        }
    }
    for (const auto* header : {&kPublicsByName, &kPublicsByValue}) {
        if (!cursor.FindHeader(*header)) continue;
        for (; cursor.AtDigit(); cursor.NextLine(), cursor.SkipWhiteSpace()) {
            MapAddress address = cursor.Address();
            MapName name = cursor.Word();
            // Both publics sections share the loop, and the header address picks the operation.
            if (header == &kPublicsByName)
                OnPublicByName(address, name);
            else
                OnPublicByValue(address, name);
        }
    }
    // Each block begins with this phrase, then the unit name and an optional "(file)".
    for (cursor.SkipWhiteSpace(); cursor.StartsWith(kLineBlockStart); cursor.SkipWhiteSpace()) {
        cursor.Skip(kLineBlockStart.size());
        cursor.SkipBlanks();
        MapName unit = cursor.Position();
        MapName file = cursor.AfterOnLine("(");
        // file - 1 points back at the '(', so MapNameText reads the text between the parentheses.
        OnLineUnit(unit, file ? file - 1 : nullptr);
        cursor.NextLine();
        for (cursor.SkipWhiteSpace(); cursor.AtDigit(); cursor.SkipWhiteSpace()) {
            uint32_t line = cursor.Decimal();
            cursor.SkipWhiteSpace();
            OnLineNumber(line, cursor.Address());
        }
    }
}

}  // namespace faultra
