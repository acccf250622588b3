/*
 * Turns a server status vector into readable text. Each code is looked up in a fixed template
 * table, its @n placeholders are filled from that entry's arguments, and the entries are joined
 * with a newline and a dash. Codes missing from the table fall back to their number and raw
 * arguments, so no entry is dropped.
 */
#include "sqlclient/ServerMessages.h"

#include <string_view>

namespace sqlclient {
namespace {

struct Template {
    int32_t code;
    const char* text;
};

// The codes this program can meet: login, network, SQL and constraint
// failures. @n stands for the code's n-th argument.
constexpr Template kTemplates[] = {
    {335544321, "arithmetic exception, numeric overflow, or string truncation"},
    {335544334, "conversion error from string \"@1\""},
    {335544336, "deadlock"},
    {335544344, "I/O error during \"@1\" operation for file \"@2\""},
    {335544345, "lock conflict on no wait transaction"},
    {335544347, "validation error for column @1, value \"@2\""},
    {335544351, "unsuccessful metadata update"},
    {335544375, "unavailable database"},
    {335544382, "@1"},
    {335544421, "connection rejected by remote interface"},
    {335544422, "unsupported or unimplemented operation"},
    {335544436, "SQL error code = @1"},
    {335544451, "update conflicts with concurrent update"},
    {335544466, "violation of FOREIGN KEY constraint \"@1\" on table \"@2\""},
    {335544472, "Your user name and password are not defined. Ask your database administrator to set up a Firebird login."},
    {335544569, "Dynamic SQL Error"},
    {335544578, "Column unknown"},
    {335544580, "Table unknown"},
    {335544634, "Token unknown - line @1, column @2"},
    {335544665, "violation of PRIMARY or UNIQUE KEY constraint \"@1\" on table \"@2\""},
    {335544721, "Unable to complete network request to host \"@1\"."},
    {335544734, "Error while trying to open file"},
    {335544878, "concurrent transaction number is @1"},
    {335545064, "Incompatible wire encryption levels requested on client and server"},
    {335545065, "Client attempted to attach unencrypted but wire encryption is required"},
    {335545106, "Error occurred during login, please check server firebird.log for details"},
};

// Only @ followed by 1 to 9 is a placeholder, so a template can name at most nine arguments; any
// other @, including one at the very end, is copied as it stands.
std::string Expand(std::string_view text, const std::vector<std::string>& arguments) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '@' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            size_t index = static_cast<size_t>(text[++i] - '1');
            // A placeholder with no matching argument expands to nothing: "@2" with a single
            // argument leaves an empty gap.
            if (index < arguments.size()) result += arguments[index];
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string EntryText(const StatusEntry& entry) {
    // Linear search over the table; the first entry with a matching code wins.
    for (const Template& known : kTemplates)
        if (known.code == entry.code) return Expand(known.text, entry.arguments);
    std::string text = "Error code " + std::to_string(entry.code);
    // Code 42 with the argument x reads "Error code 42", a newline, then "-x".
    for (const std::string& argument : entry.arguments) text += "\n-" + argument;
    return text;
}

}  // namespace

std::string ServerMessageText(const std::vector<StatusEntry>& entries) {
    std::string text;
    for (const StatusEntry& entry : entries) {
        // The separator goes only between entries, so an empty vector gives an empty string.
        if (!text.empty()) text += "\n-";
        text += EntryText(entry);
    }
    return text;
}

}  // namespace sqlclient
