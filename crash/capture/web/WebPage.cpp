/*
 * Builds the runtime's HTML error page from the options' template. The placeholder, in any letter
 * case, receives the escaped message followed by an Ok button. A title is added when the template
 * lacks one, and a random identifier comment goes on the end. The last identifier is kept under a
 * lock so the standard-output wrapper can tell the runtime's page from the program's.
 */
#include "crash/capture/web/WebPage.h"

#include <cstdio>
#include <mutex>
#include <random>

#include "base/AsciiCase.h"
#include "crash/config/DefaultTexts.h"
#include "crash/config/ModuleOptionsEx.h"

namespace faultra {
namespace {

constexpr char kPlaceholder[] = "<%HTML_TAG%>";
constexpr int kTitleText = 3;

std::mutex identifierLock;
std::string lastIdentifier;

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // Searching resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again: "&" becomes "&amp;" once.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Every spelling of the placeholder becomes the one that is replaced.
std::string WithPlaceholderSpelled(std::string page) {
    // Lowering ASCII keeps lengths, and the placeholder replaces a spelling of equal length, so
    // positions in the lowered copy stay aligned with the page.
    const std::string wanted = base::LowerAscii(kPlaceholder);
    std::string lowered = base::LowerAscii(page);
    for (size_t at = lowered.find(wanted); at != std::string::npos; at = lowered.find(wanted, at + 1))
        page.replace(at, wanted.size(), kPlaceholder);
    return page;
}

bool HasTitle(const std::string& page) {
    const std::string lowered = base::LowerAscii(page);
    const size_t open = lowered.find("<title>");
    // The closing tag must come after the opening one; a page with only one of them gets a title
    // added.
    return open != std::string::npos && lowered.find("</title>", open) != std::string::npos;
}

// A template of nothing but blanks and control characters is no template.
std::string TemplateOf(const TFaultraModuleOptionsEx& options) {
    std::string page = options.HtmlTemplate();
    std::string visible = page;
    // Example: a template of "\r\n\t" becomes three blanks, find_first_not_of finds nothing, and
    // the default template is used.
    for (char& c : visible)
        if (static_cast<unsigned char>(c) < ' ') c = ' ';
    return visible.find_first_not_of(' ') == std::string::npos ? DefaultHtmlTemplate() : page;
}

// Called under the identifier lock.
std::string NewIdentifier() {
    // Seeded once; callers hold the identifier lock, so two threads never draw from the generator
    // at once.
    static std::mt19937 generator{std::random_device{}()};
    char digits[9];
    // Eight uppercase hex digits plus the terminator fill the 9-byte buffer exactly.
    std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(generator()));
    char text[40];
    std::snprintf(text, sizeof text, "<!-- FaultraLog ID: %s -->", digits);
    return text;
}

}  // namespace

const char kWebPageButton[] =
    "<br><input type=button value=\"Ok\" OnClick=\"history.go(-1)\" "
    "style=\"width:75;height:25;z-index:100;font-style:normal;font-size:10pt;text-decoration:none;\">";

std::string HtmlEscaped(const std::string& text) {
    std::string escaped = text;
    // "&" goes first so the entities added by later pairs are not escaped again. Three blanks
    // become "&nbsp;&nbsp;" and one plain blank.
    for (const auto& [from, to] : {std::pair<const char*, const char*>{"&", "&amp;"},
                                   {"\"", "&quot;"},
                                   {"'", "&#039;"},
                                   {"<", "&lt;"},
                                   {">", "&gt;"},
                                   {"  ", "&nbsp;&nbsp;"},
                                   {"\r\n", "<br>\r\n"}})
        ReplaceAll(escaped, from, to);
    return escaped;
}

std::string BuildWebPage(const std::string& text, const TFaultraModuleOptionsEx& options) {
    std::string page = WithPlaceholderSpelled(TemplateOf(options));
    if (!HasTitle(page)) page = "<title>" + options.GetText(kTitleText) + "</title>" + page;
    // Making the identifier and appending it happen under one lock, so lastIdentifier always names
    // the page built last.
    std::lock_guard<std::mutex> hold(identifierLock);
    lastIdentifier = NewIdentifier();
    // The button follows the message wherever the placeholder appears.
    ReplaceAll(page, kPlaceholder, HtmlEscaped(text) + kWebPageButton);
    page += lastIdentifier;
    // A template without the placeholder still gets a button, after the identifier; the check
    // ignores case.
    if (base::LowerAscii(page).find(base::LowerAscii(kWebPageButton)) == std::string::npos) page += kWebPageButton;
    return page;
}

std::string LastPageIdentifier() {
    std::lock_guard<std::mutex> hold(identifierLock);
    return lastIdentifier;
}

}  // namespace faultra
