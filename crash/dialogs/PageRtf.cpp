/*
 * Turns a report section into an RTF document. The section is escaped and split at CRLF into
 * paragraphs, and each line is coloured by the rules of the chosen page. The body is then wrapped
 * in a header that carries a one-face font table and a colour table of seven entries. The line
 * rules count positions 1-based and insert colour codes at fixed columns. Each insertion shifts
 * the positions after it, so later positions are counted in the already edited line.
 */
#include "crash/dialogs/PageRtf.h"

#include <algorithm>
#include <vector>

#include "base/PlainText.h"

namespace faultra {
namespace {

// Insert and delete at 1-based positions; past the end they act at the end.
void InsertAt(std::string& line, size_t position, const std::string& text) {
    // Clamping lets a fixed-column rule run on a short line: the code is appended instead of
    // std::string::insert throwing out_of_range.
    line.insert(std::min(position - 1, line.size()), text);
}

void DeleteAt(std::string& line, size_t position, size_t count) {
    // A start past the end deletes nothing; erase itself shortens a count that runs past the end.
    if (position - 1 < line.size()) line.erase(position - 1, count);
}

// 1-based position of `text` in `line` from `from` on; 0 when absent.
size_t PositionOf(const std::string& line, const std::string& text, size_t from = 1) {
    const size_t at = line.find(text, from - 1);
    return at == std::string::npos ? 0 : at + 1;
}

// The section's lines, escaped, each ending in "\par".
std::vector<std::string> EscapedLines(const std::string& section) {
    // Escaping comes before splitting so that the backslash of the added \par is not doubled. A
    // last piece without CRLF gets no \par, and a trailing CRLF adds no empty line.
    std::string escaped;
    for (char c : section) {
        if (c == '\\' || c == '{' || c == '}') escaped += '\\';
        escaped += c;
    }
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = escaped.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(escaped.substr(start, end - start) + "\\par");
    if (start < escaped.size()) lines.push_back(escaped.substr(start));
    return lines;
}

// Item number red, label black, value blue; headings bold dark grey.
std::string GeneralLine(const std::string& line, size_t number) {
    // The first line, the section's title, is bold in colour 1.
    if (number == 1) return "\\cf1\\b " + line + "\\b0";
    const size_t colon = PositionOf(line, ":");
    // A heading is a line that does not start with a space and whose first colon is followed only
    // by \par. For "Exception:\par" the size is 14, the colon is at 10, and 10 + 4 = 14.
    if (colon != 0 && line.size() == colon + 4 && line[0] != ' ') return "\\cf3\\b " + line + "\\b0";
    if (!line.empty() && line[0] == '-') return "\\cf3 " + line;
    const size_t item = PositionOf(line, ": ");
    if (item == 0) return line;
    // The colon stays in the red part. For "1.2 Date: x\par" item is 9. The search from the third
    // character finds a space at 2, which is position 4 of the line and 4 + 5 = 9 after the
    // 5-character \cf5 prefix. So \cf2 goes before that space and "Date:" turns black.
    std::string coloured = "\\cf5 " + line.substr(0, item) + "\\cf4 " + line.substr(item);
    const size_t space = line.size() > 2 ? PositionOf(line.substr(2), " ") : 0;
    if (space != 0) InsertAt(coloured, space + 7, "\\cf2 ");
    return coloured;
}

// Address red, mnemonic bold blue, operands green, comments grey.
std::string AssemblerLine(std::string line) {
    // Lines starting with ';' are whole comments and get only the comment colour below.
    if (line.empty() || line[0] != ';') {
        line = "\\cf5 " + line;
        // After the 5-character prefix, position 15 falls after the line's first 9 characters. The
        // search from 23 skips the 7-character bold blue code and one more character, so the space
        // it finds closes the bold mnemonic.
        InsertAt(line, 15, "\\cf4\\b ");
        const size_t space = PositionOf(line, " ", 23);
        if (space != 0)
            InsertAt(line, space, "\\b0\\cf7 ");
        else
            line += "\\b0";
    }
    // The first ';' anywhere in the line turns the rest grey.
    const size_t comment = PositionOf(line, ";");
    if (comment != 0) InsertAt(line, comment, "\\cf6 ");
    return line;
}

// Register values blue on black names; headings dark grey.
std::string CpuLine(std::string line, size_t number, int tabTwips) {
    if (number == 1) return "\\cf3\\b " + line + "\\cf2\\b0";
    if (number == 2) return "\\cf3 " + line + "\\cf2";
    if (number >= 3 && number <= 6) {
        // Each 5-character code shifts the next position, so 6, 19, 32 and 45 are the original
        // columns 6, 14, 22 and 30. Those columns alternate blue value and black name.
        InsertAt(line, 6, "\\cf4 ");
        InsertAt(line, 19, "\\cf2 ");
        InsertAt(line, 32, "\\cf4 ");
        InsertAt(line, 45, "\\cf2 ");
        return line;
    }
    if (number == 8) {
        const std::string left = base::Trimmed(line.substr(0, 21));
        const std::string right = line.size() > 21 ? base::Trimmed(line.substr(21)) : std::string();
        // \pard resets the paragraph and \tx sets its tab stop in twips, so the trimmed second
        // half starts in one column.
        return "\\pard\\tx" + std::to_string(tabTwips) + "\\cf3\\b " + left + "\\tab " + right + "\\cf2\\b0";
    }
    if (number == 9) {
        // Three characters at 19 become a tab that stops at the column set by the line before.
        DeleteAt(line, 19, 3);
        InsertAt(line, 19, "\\tab ");
        return "\\cf3 " + line + "\\cf2";
    }
    if (number >= 10) {
        // The same shifting applies here, and the tab replaces three characters at 29 of the
        // edited line. The seventh line falls through unchanged.
        InsertAt(line, 11, "\\cf4 ");
        InsertAt(line, 24, "\\cf2 ");
        DeleteAt(line, 29, 3);
        InsertAt(line, 29, "\\tab ");
        InsertAt(line, 44, "\\cf4 ");
        InsertAt(line, 96, "\\cf5 ");
        line += "\\cf2 ";
    }
    return line;
}

}  // namespace

std::string PageRtf(RtfPage page, const std::string& section, const RtfFont& font) {
    // \fs takes half points, so an 8-point font gives \fs16.
    std::string body = "\\f0\\fs" + std::to_string(2 * font.points) + "\r\n";
    size_t number = 0;
    for (const std::string& line : EscapedLines(section)) {
        ++number;
        switch (page) {
            case RtfPage::General:
                body += GeneralLine(line, number);
                break;
            case RtfPage::Assembler:
                body += AssemblerLine(line);
                break;
            case RtfPage::Cpu:
                body += CpuLine(line, number, font.tabTwips);
                break;
        }
        body += "\r\n";
    }
    // The colour table opens with an empty entry, so \cf1 to \cf7 index the seven colours that
    // follow. \f0 is the font table's only face.
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset" +
           std::to_string(font.charset) + " " + font.face + ";}}\r\n" +
           "{\\colortbl "
           ";\\red0\\green100\\blue100;\\red0\\green0\\blue0;\\red40\\green40\\blue40;\\red0\\green0\\blue160;"
           "\\red160\\green0\\blue0;\\red80\\green80\\blue80;\\red0\\green100\\blue0;}\r\n" +
           body + "}";
}

}  // namespace faultra
