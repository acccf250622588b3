/*
 * Builds error web pages from a message and an HTML template, then checks the escaping, the
 * handling of the template, the identifier comment on each page, and the header sent before a
 * page. PageFor puts the template on fresh options for a fixed program path and calls
 * BuildWebPage. LastPageIdentifier is read right after each build, because it reports the page
 * just made.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "crash/capture/web/WebPage.h"
#include "crash/capture/web/WebPageSending.h"
#include "crash/config/ModuleOptionsEx.h"

namespace {

using faultra::kWebPageButton;

std::string PageFor(const std::string& text, const std::string& pageTemplate) {
    faultra::TFaultraModuleOptionsEx options("C:\\Loja\\Balcao.exe");
    options.SetHtmlTemplate(pageTemplate);
    return BuildWebPage(text, options);
}

// The search restarts one character after each hit, so occurrences that overlap are counted too.
size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(WebPage, MarkupInTheMessageIsShownAsText) {
    // The characters <, >, &, " and ' become entities. Each space in the run of two becomes
    // &nbsp;, while the single spaces stay. "<br>" is inserted before the CR LF.
    EXPECT_EQ(faultra::HtmlEscaped("<b>Total</b> & \"Caixa\" 'A'  x\r\nfim"),
              "&lt;b&gt;Total&lt;/b&gt; &amp; &quot;Caixa&quot; &#039;A&#039;&nbsp;&nbsp;x<br>\r\nfim");
    const std::string page = PageFor("Erro <b>grave</b>", "<html><%HTML_TAG%></html>");
    EXPECT_EQ(page.find("<b>"), std::string::npos) << page;
    EXPECT_NE(page.find("Erro &lt;b&gt;grave&lt;/b&gt;"), std::string::npos) << page;
}

// The title, the placeholder in any spelling, the button exactly once and
// the identifier comment at the end.
TEST(WebPage, TemplateCases) {
    // A title is added only when the template has its own title in no letter case; a closing tag
    // before an opening one does not count. The placeholder is replaced in any spelling, and there
    // is one button per placeholder, or one when there is none. A blank template gets a basic html
    // and head skeleton.
    const struct {
        const char* pageTemplate;
        const char* expectedBeforeIdentifier;
        size_t buttons;
    } cases[] = {
        {"<html><%HTML_TAG%></html>", "<title>Error occurred</title><html>Falha<br><input type=button value=\"Ok\"", 1},
        {"<html><head><TITLE>Loja</Title></head><%html_Tag%>|<%HTML_TAG%></html>",
         "<html><head><TITLE>Loja</Title></head>Falha<br><input type=button", 2},
        {"<html>no placeholder</html>", "<title>Error occurred</title><html>no placeholder</html>", 1},
        {"</title>late<title>", "<title>Error occurred</title></title>late<title>", 1},
        {" \r\n\t ", "<title>Error occurred</title><html>\r\n<head>\r\n</head>", 1},
    };
    for (const auto& c : cases) {
        const std::string page = PageFor("Falha", c.pageTemplate);
        EXPECT_EQ(page.rfind(c.expectedBeforeIdentifier, 0), 0u) << c.pageTemplate << "\n" << page;
        EXPECT_EQ(Count(page, kWebPageButton), c.buttons) << page;
        // No placeholder text may be left in the page, whatever its spelling.
        EXPECT_EQ(page.find("<%"), std::string::npos) << page;
        const std::string identifier = faultra::LastPageIdentifier();
        // The identifier is a comment with eight upper-case hex digits, and it must also appear in
        // the page.
        EXPECT_TRUE(std::regex_match(identifier, std::regex("<!-- FaultraLog ID: [0-9A-F]{8} -->"))) << identifier;
        EXPECT_NE(page.find(identifier), std::string::npos) << page;
    }
}

TEST(WebPage, EveryPageHasANewIdentifier) {
    PageFor("a", "<%HTML_TAG%>");
    const std::string first = faultra::LastPageIdentifier();
    PageFor("a", "<%HTML_TAG%>");
    EXPECT_NE(faultra::LastPageIdentifier(), first);
}

TEST(WebPage, ScriptsAnswerWithTheStatusLine) {
    using faultra::WebProgramKind;
    // Both script kinds start with a Status line. A server extension starts directly with
    // Content-Type. Content-Length carries the length passed in.
    EXPECT_EQ(faultra::WebPageHeader(WebProgramKind::StandardOutputScript, 1234),
              "Status: 200 Error\r\nContent-Type: text/html\r\nContent-Length: 1234\r\nContent:\r\n\r\n");
    EXPECT_EQ(faultra::WebPageHeader(WebProgramKind::FileScript, 5),
              "Status: 200 Error\r\nContent-Type: text/html\r\nContent-Length: 5\r\nContent:\r\n\r\n");
    EXPECT_EQ(faultra::WebPageHeader(WebProgramKind::ServerExtension, 5),
              "Content-Type: text/html\r\nContent-Length: 5\r\nContent:\r\n\r\n");
}

}  // namespace
