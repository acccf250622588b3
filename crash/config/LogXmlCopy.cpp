/*
 * Turns each stored plain-text report into one "Log" element under a "Doc" root and returns the
 * XML text behind a windows-1252 declaration. Each report is cut into parts by SectionOf and
 * GeneralPartOf, and one builder per part parses that part's text layout: titled groups of
 * indented items, tables bordered by "|", assembler lines, and fixed-column CPU dump lines. Every
 * attribute value passes through Attribute, which blanks the control bytes XML cannot carry. The
 * builders share no state; the order of a Log's children is the order of the calls in LogXmlCopy.
 */
#include "crash/config/LogXmlCopy.h"

#include <string_view>

#include "base/PlainText.h"
#include "crash/config/ReportItemValue.h"
#include "crash/config/StoredReportParts.h"
#include "crash/config/XmlItems.h"

namespace faultra {
namespace {

using Lines = std::vector<std::string>;

// XML allows no character reference to control characters other than tab,
// CR and LF; such bytes are shown as blanks.
std::string XmlSafe(std::string_view value) {
    std::string safe(value);
    for (char& c : safe) {
        const auto byte = static_cast<unsigned char>(c);
        // Only bytes 0x00 to 0x1F are replaced; the cast keeps bytes from 0x80 up out of that test
        // where char is signed, so they pass through unchanged.
        if (byte < 0x20 && c != '\t' && c != '\r' && c != '\n') c = ' ';
    }
    return safe;
}

// Every attribute in this file is written through here, so no builder emits a control byte other
// than tab, CR or LF.
void Attribute(TXMLItem& item, std::string_view name, std::string_view value) {
    item.AddAttribute(name, XmlSafe(value));
}

// A rule is a line made only of dashes, such as "------"; an empty line is not a rule.
bool IsRule(std::string_view line) { return !line.empty() && line.find_first_not_of('-') == std::string_view::npos; }

// The lines below a section's title and rule.
Lines BodyLines(const std::string& section) {
    Lines lines = base::SplitCrLfLines(section);
    // Drops the title and rule lines; a section of fewer than two lines loses all of them and
    // gives an empty body rather than erasing past the end.
    lines.erase(lines.begin(), lines.begin() + std::min<size_t>(2, lines.size()));
    return lines;
}

// The cells of a table row "|a|b|", trimmed.
Lines Cells(std::string_view row) {
    Lines cells;
    // Starts after the leading bar, and each further bar closes one cell, so "|a| b |" gives "a"
    // and "b"; text after the last bar is dropped.
    size_t start = 1;
    for (size_t bar = row.find('|', start); bar != std::string_view::npos; bar = row.find('|', start)) {
        cells.push_back(base::Trimmed(row.substr(start, bar - start)));
        start = bar + 1;
    }
    return cells;
}

// The rows between a table's label row and its closing rule.
std::vector<Lines> TableRows(const std::string& section) {
    std::vector<Lines> rows;
    bool labelsSeen = false;
    for (const std::string& line : base::SplitCrLfLines(section)) {
        // Only lines starting with "|" count; the first is the label row and is skipped, and every
        // later one becomes a row, including rules and one-cell header rows, which the callers
        // sort out.
        if (line.empty() || line.front() != '|') continue;
        if (labelsSeen) rows.push_back(Cells(line));
        labelsSeen = true;
    }
    return rows;
}

bool IsItemLine(std::string_view line) { return line.size() > 3 && line.substr(0, 2) == "  " && line[2] != ' '; }

// The number of the group whose items start at `first`: "2" of "  2.1 Date".
std::string GroupNumber(const Lines& lines, size_t first) {
    if (first >= lines.size() || !IsItemLine(lines[first])) return {};
    const std::string& line = lines[first];
    // Takes the text between the indent and the first dot; with no dot, the length wraps to a huge
    // value and the whole rest of the line is taken.
    return line.substr(2, line.find('.', 2) - 2);
}

// Walks the general part from its second line; a line ending in ":" with a rule below it opens a
// new Group, and later item lines become that group's Line children until the next such title.
// Item lines before any group are skipped.
void AddGeneral(TXMLItem& log, const std::string& report) {
    TXMLItem& general = log.AddChild("General");
    const Lines lines = base::SplitCrLfLines(GeneralPartOf(report));
    TXMLItem* group = nullptr;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (i + 1 < lines.size() && IsRule(lines[i + 1]) && !line.empty() && line.back() == ':') {
            group = &general.AddChild("Group");
            // The group's ID comes from the first item line two lines down, below the title and
            // rule; if that line is not an item line, the ID is empty.
            Attribute(*group, "ID", GroupNumber(lines, i + 2));
            Attribute(*group, "Label", line.substr(0, line.size() - 1));
            continue;
        }
        if (!group || !IsItemLine(line)) continue;
        // For "  2.1 Date : x", the blank after the indent ends the ID "2.1" and the first ": "
        // after it ends the label "Date"; a line lacking either is skipped.
        const size_t blank = line.find(' ', 2);
        const size_t colon = line.find(": ", blank);
        if (blank == std::string::npos || colon == std::string::npos) continue;
        const std::string id = line.substr(2, blank - 2);
        TXMLItem& item = group->AddChild("Line");
        Attribute(item, "ID", id);
        Attribute(item, "Label", base::Trimmed(line.substr(blank + 1, colon - blank - 1)));
        // The value is fetched from the whole report by the item's ID, not cut from this line.
        Attribute(item, "Value", ReportItemValue(report, id));
    }
}

// The values of "label=value; label=value" parts from `start` on, in order,
// as attributes with the given names (the labels may be in any language).
void PartAttributes(TXMLItem& item, std::string_view text, size_t start, std::initializer_list<const char*> names) {
    // Each name takes the text from the next "=" up to the following ";" or the end, so "ID=12;
    // Priority=Normal" gives "12" and "Normal"; once no "=" is left, the remaining names get no
    // attribute.
    for (const char* name : names) {
        const size_t equals = text.find('=', start);
        if (equals == std::string_view::npos) break;
        const size_t end = std::min(text.find(';', equals), text.size());
        Attribute(item, name, text.substr(equals + 1, end - equals - 1));
        start = end;
    }
}

void ThreadAttributes(TXMLItem& thread, std::string_view header) {
    const size_t colon = header.find(": ");
    // The facts are the text after the header's first ": "; without one they are empty, and only
    // MainThread, as "False", is written.
    const std::string_view facts = colon == std::string_view::npos ? std::string_view() : header.substr(colon + 2);
    PartAttributes(thread, facts, 0, {"ID", "Priority", "Class"});
    // MainThread depends only on whether the facts contain "; [".
    Attribute(thread, "MainThread", facts.find("; [") != std::string_view::npos ? "True" : "False");
}

// The element of a thread group: the header's mark tells the exception
// thread ("*") and a leak ("+"); an empty row before the header, or being the
// first group, a running thread; otherwise the creating thread's copy.
TXMLItem& ThreadElement(TXMLItem& stack, const std::string& header, bool afterEmptyRow, bool first) {
    if (!header.empty() && header.front() == '+') {
        TXMLItem& leak = stack.AddChild("MemoryLeak");
        // The leak's figures are searched from the header's ": "; with no ": " the search starts
        // at npos, finds no "=", and the leak gets no attributes.
        PartAttributes(leak, header, header.find(": "), {"Type", "TotalSize", "Count"});
        return leak;
    }
    const char* name = "CallingThread";
    if (!header.empty() && header.front() == '*')
        name = "ExceptionThread";
    else if (afterEmptyRow || first)
        name = "RunningThread";
    TXMLItem& thread = stack.AddChild(name);
    ThreadAttributes(thread, header);
    return thread;
}

// One-cell rows are thread headers or separators, and rows of six or more cells are stack lines of
// the current thread; line numbers restart at 1 for each thread.
void AddCallStack(TXMLItem& log, const std::string& report) {
    TXMLItem& stack = log.AddChild("CallStack");
    TXMLItem* thread = nullptr;
    bool afterEmptyRow = false;
    int number = 0;
    for (const Lines& row : TableRows(SectionOf(report, ReportSection::CallStack))) {
        if (row.size() == 1) {
            // An empty one-cell row only marks the next header as a running thread; rules are
            // skipped without clearing that mark.
            if (row[0].empty()) afterEmptyRow = true;
            if (row[0].empty() || IsRule(row[0])) continue;
            // Passing thread == nullptr makes the first header met a running thread even without
            // an empty row before it.
            thread = &ThreadElement(stack, row[0], afterEmptyRow, thread == nullptr);
            afterEmptyRow = false;
            number = 0;
            continue;
        }
        if (row.size() < 6) continue;
        // Stack lines before any header go into a thread with an empty header, which counts as the
        // first group and so becomes a RunningThread.
        if (!thread) thread = &ThreadElement(stack, "", false, true);
        TXMLItem& line = thread->AddChild("Line");
        Attribute(line, "Number", std::to_string(++number));
        Attribute(line, "Address", row[0]);
        Attribute(line, "Module", row[1]);
        Attribute(line, "Unit", row[2]);
        Attribute(line, "Class", row[3]);
        Attribute(line, "Procedure", row[4]);
        // The sixth cell holds "line[offset]": "42[7]" gives Line "42" and Offset "7"; without a
        // bracket the whole cell is the line and the offset is empty.
        const size_t bracket = row[5].find('[');
        Attribute(line, "Line", row[5].substr(0, bracket));
        Attribute(line, "Offset",
                  bracket == std::string::npos ? std::string()
                                               : row[5].substr(bracket + 1, row[5].find(']', bracket) - bracket - 1));
    }
}

// Cells map to column names by position; rows with fewer cells than names are skipped, and cells
// past the last name are ignored.
void AddTable(TXMLItem& log, const std::string& report, ReportSection section, const char* listName,
              const char* itemName, std::initializer_list<const char*> columns) {
    TXMLItem& list = log.AddChild(listName);
    for (const Lines& row : TableRows(SectionOf(report, section))) {
        if (row.size() < columns.size()) continue;
        TXMLItem& item = list.AddChild(itemName);
        size_t column = 0;
        for (const char* name : columns) Attribute(item, name, row[column++]);
    }
}

void AddAssembler(TXMLItem& log, const std::string& report) {
    TXMLItem& assembler = log.AddChild("Assembler");
    int number = 0;
    for (const std::string& text : BodyLines(SectionOf(report, ReportSection::Assembler))) {
        TXMLItem& line = assembler.AddChild("Line");
        // Numbering counts every body line, empty ones included, each of which adds a Line with
        // empty fields.
        Attribute(line, "Line", std::to_string(++number));
        // A line is "address command ; comment": the text before the first ";" is split at its
        // first blank, so "00401000 mov eax,1 ; x" gives Address "00401000", Command "mov eax,1"
        // and Comment "x".
        const size_t semicolon = text.find(';');
        const std::string code = text.substr(0, semicolon);
        const size_t blank = code.find(' ');
        Attribute(line, "Address", blank == std::string::npos ? code : code.substr(0, blank));
        Attribute(line, "Command", blank == std::string::npos ? std::string() : base::Trimmed(code.substr(blank)));
        Attribute(line, "Comment",
                  semicolon == std::string::npos ? std::string() : base::Trimmed(text.substr(semicolon + 1)));
    }
}

// "EAX: 0012FF40   EDI: 00000000" gives two registers.
void AddRegisters(TXMLItem& registers, std::string_view line) {
    // Each ": " marks one register: its name runs back to the previous blank and its value forward
    // to the next run of three blanks. In "EAX: 0012FF40   EDI: 00000000", the first name has no
    // blank before it and starts at 0.
    for (size_t colon = line.find(": "); colon != std::string_view::npos; colon = line.find(": ", colon + 2)) {
        const size_t nameStart = line.rfind(' ', colon);
        const size_t valueEnd = std::min(line.find("   ", colon + 2), line.size());
        const std::string_view name = line.substr(nameStart == std::string_view::npos ? 0 : nameStart + 1,
                                                  colon - (nameStart == std::string_view::npos ? 0 : nameStart + 1));
        Attribute(registers, name, base::Trimmed(line.substr(colon + 2, valueEnd - colon - 2)));
    }
}

void AddCpu(TXMLItem& log, const std::string& report) {
    TXMLItem& cpu = log.AddChild("CPU");
    TXMLItem& registers = cpu.AddChild("Registers");
    TXMLItem& stack = cpu.AddChild("Stack");
    TXMLItem& dump = cpu.AddChild("MemoryDump");
    const Lines lines = BodyLines(SectionOf(report, ReportSection::Cpu));
    // Register lines up to the empty line, then the dump's title and rule.
    size_t i = 0;
    // Register lines end at the first empty line; the skip of three below then passes that empty
    // line and the dump's title and rule.
    for (; i < lines.size() && !lines[i].empty(); ++i) AddRegisters(registers, lines[i]);
    int number = 0;
    // Each line of at least 80 characters feeds a Stack line and a MemoryDump line with the same
    // number, read from fixed columns: stack address 0-7, stack value 10-17, dump address 21-28,
    // 48 byte columns from 31, and up to 16 characters from 80. Shorter lines are skipped and not
    // counted.
    for (i += 3; i < lines.size(); ++i) {
        const std::string& text = lines[i];
        if (text.size() < 80) continue;
        const std::string count = std::to_string(++number);
        TXMLItem& stackLine = stack.AddChild("Line");
        Attribute(stackLine, "Line", count);
        Attribute(stackLine, "Address", text.substr(0, 8));
        Attribute(stackLine, "Value", text.substr(10, 8));
        TXMLItem& dumpLine = dump.AddChild("Line");
        Attribute(dumpLine, "Line", count);
        Attribute(dumpLine, "Address", text.substr(21, 8));
        Attribute(dumpLine, "Bytes", base::Trimmed(text.substr(31, 48)));
        Attribute(dumpLine, "Chars", text.substr(80, 16));
    }
}

}  // namespace

// Each report adds one Log, whose children follow the order of these calls; an empty list gives a
// Doc with no children.
std::string LogXmlCopy(const std::vector<std::string>& reports) {
    TXMLItem doc("Doc", nullptr);
    for (const std::string& report : reports) {
        TXMLItem& log = doc.AddChild("Log");
        Attribute(log, "Version", ReportVersion(report));
        AddGeneral(log, report);
        AddCallStack(log, report);
        AddTable(log, report, ReportSection::Modules, "Modules", "Module",
                 {"Handle", "Name", "Description", "Version", "Size", "Modified", "Path"});
        AddTable(log, report, ReportSection::Processes, "Processes", "Process",
                 {"ID", "Name", "Description", "Version", "Memory", "Priority", "Threads", "Path"});
        AddAssembler(log, report);
        AddCpu(log, report);
    }
    return "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n" + doc.AsText();
}

}  // namespace faultra
