/*
 * Reads form values out of HTML page text with plain string searches rather than a parser.
 * Elements finds tag spans by searching a lowercased copy of the page and cutting text from the
 * original at the same offsets. Attribute reads one name=value pair from such a span, and
 * DecodeEntities undoes a few entities. The exported functions combine them into the values a
 * browser would submit for inputs, textareas and selects. The remaining helpers read the text
 * after a marker, raise a title's counter and join two texts.
 */
#include "crash/delivery/web/PageForms.h"

#include <cctype>
#include <vector>

#include "base/AsciiCase.h"

namespace faultra {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An all-blank text gives an empty string.
std::string Trimmed(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// Named entities are matched case-sensitively, and &nbsp; becomes a plain space. A decimal
// reference of one to three digits below 256 becomes that byte, so "&#65;" gives 'A'; "&#1234;",
// "&#x41;" or a reference without ';' is copied as it stands.
std::string DecodeEntities(const std::string& text) {
    static const struct {
        const char* entity;
        char c;
    } named[] = {{"&amp;", '&'}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&nbsp;", ' '}, {"&apos;", '\''}};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& entry : named) {
            if (text.compare(i, std::char_traits<char>::length(entry.entity), entry.entity) == 0) {
                out += entry.c;
                i += std::char_traits<char>::length(entry.entity);
                replaced = true;
                break;
            }
        }
        if (replaced) continue;
        if (text.compare(i, 2, "&#") == 0) {
            size_t end = i + 2;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
            // Allowing at most three digits keeps stoi from overflowing.
            if (end > i + 2 && end < text.size() && text[end] == ';' && end - i - 2 <= 3) {
                const int code = std::stoi(text.substr(i + 2, end - i - 2));
                if (code < 256) {
                    out += static_cast<char>(code);
                    i = end + 1;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

// One element of the page: its text from after the opening name to its end.
struct Element {
    std::string text;
    size_t end;  // where the search for the next one goes on
};

// The elements opened by `opening` ("<input ") within [from, to) of the page;
// `closing` ends each one (or, for an input, the first ">" outside quotes).
std::vector<Element> Elements(const std::string& page, const std::string& lowerPage, const std::string& opening,
                              const std::string& closing, size_t from = 0, size_t to = std::string::npos) {
    // The lowercased copy must have the page's length, since offsets found in it are used to cut
    // the page. The next search starts one past the last match, so each opening counts, nested
    // ones included; when the closing tag never comes, an element runs to `to`. For an input, a
    // '>' inside quotes does not end it: name="a" value="x>y" is read whole, and a trailing '/' is
    // dropped.
    std::vector<Element> elements;
    if (to == std::string::npos) to = page.size();
    for (size_t at = lowerPage.find(opening, from); at != std::string::npos && at < to;
         at = lowerPage.find(opening, at + 1)) {
        const size_t start = at + opening.size();
        size_t end = start;
        if (closing.empty()) {
            char quote = 0;
            while (end < to && (quote != 0 || page[end] != '>')) {
                if (quote != 0 && page[end] == quote) {
                    quote = 0;
                } else if (quote == 0 && (page[end] == '"' || page[end] == '\'')) {
                    quote = page[end];
                }
                ++end;
            }
            std::string text = page.substr(start, end - start);
            if (!text.empty() && text.back() == '/') text.pop_back();
            elements.push_back({text, end});
        } else {
            end = std::min(lowerPage.find(closing, start), to);
            elements.push_back({page.substr(start, end - start), end});
        }
    }
    return elements;
}

// The value of an attribute of an element text: after `name` and "=" (blanks
// around it allowed), up to a blank outside quotes, one enclosing quote removed.
std::optional<std::string> Attribute(const std::string& element, const std::string& name) {
    // The name counts only at the element's start or after a blank, and only when '=' follows. A
    // quoted value may hold blanks: value = 'a b' gives a b. Only one quote is stripped from each
    // end, and entities are decoded.
    const std::string lower = base::LowerAscii(element);
    for (size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1)) {
        if (at > 0 && !IsBlank(lower[at - 1])) continue;
        size_t i = at + name.size();
        while (i < element.size() && IsBlank(element[i])) ++i;
        if (i == element.size() || element[i] != '=') continue;
        ++i;
        while (i < element.size() && IsBlank(element[i])) ++i;
        size_t end = i;
        char quote = 0;
        while (end < element.size() && (quote != 0 || !IsBlank(element[end]))) {
            if (quote != 0 && element[end] == quote) {
                quote = 0;
            } else if (quote == 0 && (element[end] == '"' || element[end] == '\'')) {
                quote = element[end];
            }
            ++end;
        }
        std::string value = element.substr(i, end - i);
        if (!value.empty() && (value.front() == '"' || value.front() == '\'')) value.erase(0, 1);
        if (!value.empty() && (value.back() == '"' || value.back() == '\'')) value.pop_back();
        return DecodeEntities(value);
    }
    return std::nullopt;
}

bool Named(const Element& element, const std::string& name) {
    // Compared ignoring case; an element without a name never matches.
    const auto elementName = Attribute(element.text, "name");
    return elementName && base::SameTextIgnoringCase(*elementName, name);
}

// The options of the first select named `name`, as element texts.
std::optional<std::vector<Element>> SelectOptions(const std::string& page, const std::string& name) {
    // Only the first select whose opening tag has the name is read, and its options are searched
    // within its own span, so a later select's options never join. A found select without options
    // gives an empty list, not nothing.
    const std::string lower = base::LowerAscii(page);
    for (const auto& select : Elements(page, lower, "<select ", "</select>")) {
        // The select's own name sits in its opening tag, before any option.
        const Element opening{select.text.substr(0, select.text.find('>')), 0};
        if (!Named(opening, name)) continue;
        // The select's text starts at its end offset minus its length.
        const size_t from = select.end - select.text.size();
        std::vector<Element> options;
        // "<option" has no trailing blank so that a bare "<option>" is found too.
        for (auto option : Elements(page, lower, "<option", "</option>", from, select.end)) {
            // An option left open ends where the next one starts.
            const size_t next = base::LowerAscii(option.text).find("<option");
            if (next != std::string::npos) option.text.erase(next);
            options.push_back(option);
        }
        return options;
    }
    return std::nullopt;
}

std::string OpeningTag(const std::string& element) { return element.substr(0, element.find('>')); }

}  // namespace

// An input with an empty or missing value is skipped, so a later input of the same name that has a
// value is returned.
std::optional<std::string> InputValue(const std::string& page, const std::string& name) {
    for (const auto& input : Elements(page, base::LowerAscii(page), "<input ", "")) {
        if (!Named(input, name)) continue;
        const auto value = Attribute(input.text, "value");
        if (value && !value->empty()) return value;
    }
    return std::nullopt;
}

std::optional<std::string> TextAreaText(const std::string& page, const std::string& name) {
    for (const auto& area : Elements(page, base::LowerAscii(page), "<textarea ", "</textarea>")) {
        if (!Named({OpeningTag(area.text), 0}, name)) continue;
        // The text runs from the opening tag's '>' to "</textarea>"; it is trimmed before
        // decoding, so a blank written as an entity at either end remains.
        const size_t close = area.text.find('>');
        // Sent back as the browser would: entities decoded, else each update
        // would store the page's markup of the text.
        return DecodeEntities(Trimmed(close == std::string::npos ? std::string() : area.text.substr(close + 1)));
    }
    return std::nullopt;
}

std::optional<std::string> SelectedValue(const std::string& page, const std::string& name) {
    const auto options = SelectOptions(page, name);
    if (!options) return std::nullopt;
    for (const auto& option : *options) {
        const std::string tag = base::LowerAscii(OpeningTag(option.text));
        // "selected" must stand as a word between non-alphanumerics, so selected="selected" counts
        // while unselectedx does not; 8 is the word's length.
        for (size_t at = tag.find("selected"); at != std::string::npos; at = tag.find("selected", at + 1)) {
            const size_t after = at + 8;
            const bool wordStart = at == 0 || !std::isalnum(static_cast<unsigned char>(tag[at - 1]));
            const bool wordEnd = after == tag.size() || !std::isalnum(static_cast<unsigned char>(tag[after]));
            if (wordStart && wordEnd) return Attribute(OpeningTag(option.text), "value").value_or("");
        }
    }
    return std::string();
}

std::optional<std::string> OptionValue(const std::string& page, const std::string& name, const std::string& text) {
    const auto options = SelectOptions(page, name);
    if (!options) return std::nullopt;
    for (const auto& option : *options) {
        const size_t close = option.text.find('>');
        std::string label = close == std::string::npos ? std::string() : option.text.substr(close + 1);
        // Each run from '&' to the next blank is cut from the label before trimming, so "&raquo;
        // Sub" compares as "Sub". The search resumes at the same index because the run is gone.
        for (size_t amp = label.find('&'); amp != std::string::npos; amp = label.find('&', amp)) {
            size_t end = amp;
            while (end < label.size() && !IsBlank(label[end])) ++end;
            label.erase(amp, end - amp);
        }
        if (base::SameTextIgnoringCase(Trimmed(label), text)) {
            return Attribute(OpeningTag(option.text), "value").value_or("");
        }
    }
    return std::string();
}

// The marker is found ignoring case, and the n-th occurrence is reached by searching again from
// one past the previous one. For "view.php?bug_id=123&x" and the marker "bug_id=", the answer is
// "123"; without a stop character, the text runs to the end.
std::string NumberAfter(const std::string& page, const std::string& marker, int occurrence) {
    const std::string lower = base::LowerAscii(page), lowerMarker = base::LowerAscii(marker);
    size_t at = std::string::npos;
    for (int found = 0; found < occurrence; ++found) {
        at = lower.find(lowerMarker, at == std::string::npos ? 0 : at + 1);
        if (at == std::string::npos) return {};
    }
    const size_t start = at + marker.size();
    const size_t end = page.find_first_of(" \t\r\n\"&'<>\\", start);
    return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Only the first " - " is read, and the counter runs to ']' or to the end. "[v1.0 - 3]: Foo"
// becomes "[v1.0 - 4]: Foo", "[v1.0 - beta]" stays as it is, and a counter at 9999 or above gives
// nothing. Limiting the counter to nine digits keeps stoi within int.
std::optional<std::string> CountedTitle(const std::string& title) {
    constexpr int kLimit = 9999;
    const size_t dash = title.find(" - ");
    if (dash == std::string::npos) return title;
    const size_t start = dash + 3;
    size_t end = title.find(']', start);
    if (end == std::string::npos) end = title.size();
    const std::string number = title.substr(start, end - start);
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) {
        return title;
    }
    const int count = std::stoi(number);
    if (count >= kLimit) return std::nullopt;
    return title.substr(0, start) + std::to_string(count + 1) + title.substr(end);
}

std::string JoinTexts(const std::string& text, const std::string& extra) {
    // "a" and "b" give a, a blank line, "---", a blank line and b, all joined with CR LF.
    return extra.empty() ? text : text + "\r\n\r\n---\r\n\r\n" + extra;
}

}  // namespace faultra
