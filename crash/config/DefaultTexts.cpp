/*
 * Holds the built-in English texts and the HTML page template. A text's number is its position in
 * EnglishTexts. The static_assert ties the array length to TextCount (158), so adding or removing
 * an entry without changing TextCount fails to compile. Both functions return references to
 * function-local statics that are built on their first call.
 */
#include "crash/config/DefaultTexts.h"

namespace faultra {
namespace {

// Position is meaning here: other code asks for texts by index, as WebPages.cpp does with 4.
// Inserting or deleting an entry shifts every later text. Repeated words such as "ID", "Name" and
// "Type" sit at separate indices because each belongs to a different report field, so they must
// not be merged. The "38" marker shows that "Start Date" has index 38, right after "Application"
// at 37.
const char* const EnglishTexts[] = {
    "Information.", "Question.", "Error.", "Error occurred",
    "An error has occurred during program execution.\r\n"
    "Please read the following information for further details.",
    "General", "General Information", "Call Stack", "Call Stack Information", "Modules",
    "Modules Information", "Processes", "Processes Information", "Assembler",
    "Assembler Information", "CPU", "CPU Information", "&OK", "&Terminate", "&Restart",
    "&Details", "&Help", "&Send this error via Internet", "&Attach a Screenshot image",
    "&Copy to Clipboard", "Go to the Support Page",
    "The application has encountered a problem. We are sorry for the inconvenience.",
    "Restart application.", "Terminate application.", "Please tell us about this problem.",
    "We have created an error report that you can send to us. We will treat this report as "
    "confidential and anonymous.",
    "To see what data the error report contains,", "click here.",
    "What were you doing when the problem happened (optional)?", "Email address (optional):",
    "&Send Error Report", "&Don't Send", "Application",
    // 38
    "Start Date", "Name/Description", "Version Number", "Parameters", "Compilation Date",
    "Up Time", "Exception", "Date", "Address", "Module Name", "Module Version", "Type",
    "Message", "ID", "Count", "Status", "Note", "User", "ID", "Name", "Email", "Company",
    "Privileges", "Active Controls", "Form Class", "Form Text", "Control Class",
    "Control Text", "Computer", "Name", "Total Memory", "Free Memory", "Total Disk",
    "Free Disk", "System Up Time", "Processor", "Display Mode", "Display DPI", "Video Card",
    "Printer", "Operating System", "Type", "Build #", "Update", "Language", "Charset",
    "Network", "IP Address", "Submask", "Gateway", "DNS 1", "DNS 2", "DHCP",
    "Custom Information", "Address", "Module", "Unit", "Class", "Procedure/Method", "Line",
    "Main", "Exception Thread", "Running Thread", "Calling Thread", "ID", "Priority", "Class",
    "Memory Leak", "Data", "Type", "Total size", "Count", "Send.", "Message",
    "Resolving DNS...", "Login...", "Connecting with server...", "Connected with server.",
    "Sending message...", "Message sent.", "Select project...", "Searching...",
    "Modifying...", "Disconnecting...", "Disconnected.", "Request",
    "Please describe the steps to reproduce the error:", "&OK", "Handle", "Name",
    "Description", "Version", "Size", "Modified", "Path", "ID", "Name", "Description",
    "Version", "Memory", "Priority", "Threads", "Path", "Registers", "Stack", "Memory Dump",
    "The message was sent successfully.", "Sorry, sending the message didn't work.",
    "These BUG is just closed.\r\nContact the program support to obtain an update.",
    "Unknown error.", "Invalid login request.", "Invalid search request.",
    "Invalid selection request.", "Invalid insert request.", "Invalid modify request.",
    "",  // 153: reserved, shown nowhere
    "Multi Free memory leak.", "Memory Overrun leak.", "The application seems to be frozen.",
    "Invalid email.",
};
// This catches at compile time any mismatch between the list and TextCount.
static_assert(std::size(EnglishTexts) == TextCount);

}  // namespace

const TextSet& DefaultTexts() {
    // The lambda copies the C strings into a TextSet once. The language runs this initialization a
    // single time, even when first calls happen at the same moment on several threads.
    static const TextSet texts = [] {
        TextSet set;
        for (int i = 0; i < TextCount; ++i) set[i] = EnglishTexts[i];
        return set;
    }();
    return texts;
}

const std::string& DefaultHtmlTemplate() {
    // The report replaces the "<%HTML_TAG%>" marker. Lines end in CRLF, and the page has no title.
    static const std::string page =
        "<html>\r\n"
        "<head>\r\n"
        "</head>\r\n"
        "<body topmargin=10 leftmargin=10>\r\n"
        "<table width=\"100%\" border=\"0\">\r\n"
        "<tr><td nowrap>\r\n"
        "<font face=\"Lucida Console, Courier\" size=\"2\">\r\n"
        "<%HTML_TAG%>\r\n"
        "</font>\r\n"
        "</td></tr>\r\n"
        "</table>\r\n"
        "</body>\r\n"
        "</html>";
    return page;
}

}  // namespace faultra
