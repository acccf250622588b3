#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/PlainText.h"
#include "tests/crashlab/LabKindCases.h"
#include "tests/support/CapturedRun.h"
#include "tests/support/Files.h"
#include "tests/support/ScratchFolder.h"

// The report the real crash lab leaves in its log, read line by line as a
// person would read it: title, groups, rules, alignment, tables, CR LF and
// the three line breaks that end it.
namespace {

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

// The lab with its log in a scratch folder of the test.
class LabReport : public ::testing::Test {
protected:
    void SetUp() override { setOptions(""); }
    // The lab's options: its log here, and `more` lines.
    void setOptions(const std::string& more) {
        std::string location;
        for (char c : logPath()) location += c == '\\' ? "\\\\" : std::string(1, c);
        options_ = scratch_.write("log.options", "LogLocation = " + location + "\r\n" + more);
    }
    std::string labCommand(const std::string& arguments) const {
        return std::string("\"") + lab_ + "\" " + arguments + " --options \"" + options_ + "\"";
    }
    // From here on the lab is a copy whose module data carry other leak
    // flags: the byte the tracker reads at start-up, found through the
    // copy's resources.
    void useLabWithLeakFlags(uint8_t flags) {
        const std::string copy = scratch_.file("FaultraLabFlags.exe");
        ASSERT_TRUE(CopyFileA(FAULTRA_LAB, copy.c_str(), FALSE));
        HMODULE image = LoadLibraryExA(copy.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(image, nullptr);
        HRSRC resource = FindResourceA(image, "QXDATA", MAKEINTRESOURCEA(10));
        ASSERT_NE(resource, nullptr);
        const auto* data = static_cast<const char*>(LockResource(LoadResource(image, resource)));
        // A data file's handle is its flat view, marked in the low bits.
        const auto* view = reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(image) & ~uintptr_t{3});
        const long flagsAt = static_cast<long>(data - view) + 14;
        FreeLibrary(image);
        HANDLE file = CreateFileA(copy.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        EXPECT_NE(SetFilePointer(file, flagsAt, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
        EXPECT_TRUE(WriteFile(file, &flags, 1, &written, nullptr));
        CloseHandle(file);
        lab_ = copy;
    }
    std::string runLab(const std::string& arguments) {
        const testsupport::CapturedRun run = testsupport::RunCaptured(labCommand(arguments));
        EXPECT_TRUE(run.finished);
        return run.output;
    }
    // Every lab started at once, each with its arguments. Each must have
    // announced its report: a lab that never got that far is not a report
    // the log lost.
    void runLabsTogether(const std::vector<std::string>& arguments) {
        std::vector<testsupport::CapturedRun> runs(arguments.size());
        std::vector<std::thread> labs;
        for (size_t i = 0; i < arguments.size(); ++i)
            labs.emplace_back(
                [&run = runs[i], command = labCommand(arguments[i])] { run = testsupport::RunCaptured(command); });
        for (std::thread& lab : labs) lab.join();
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_TRUE(runs[i].finished) << arguments[i];
            EXPECT_NE(runs[i].output.find("\nreport: "), std::string::npos)
                << arguments[i] << " exited with " << runs[i].exitCode << ":\n"
                << runs[i].output << runs[i].error;
        }
    }
    std::string logPath() const { return scratch_.file("lab.qxf"); }
    void removeLog() const { DeleteFileA(logPath().c_str()); }
    std::string log() const { return testsupport::ReadText(logPath()); }

    testsupport::ScratchFolder scratch_;
    std::string options_;
    std::string lab_ = FAULTRA_LAB;
};

// The groups of the general part: each header's rule is as long as the
// group's longest line, every ": " of its items in one column, items
// numbered by group and position.
void ExpectGeneralGroups(const std::vector<std::string>& lines, size_t& at, std::map<std::string, std::string>& items) {
    int groupNumber = 0;
    while (at < lines.size() && !lines[at].empty() && lines[at].back() == ':' && lines[at].rfind("Call Stack", 0)) {
        ++groupNumber;
        SCOPED_TRACE("group " + lines[at]);
        const std::string& rule = lines[at + 1];
        ASSERT_EQ(rule, std::string(rule.size(), '-'));
        size_t end = at + 2;
        size_t longest = lines[at].size();
        size_t column = std::string::npos;
        while (end < lines.size() && !lines[end].empty()) {
            const std::string& line = lines[end];
            longest = std::max(longest, line.size());
            const size_t colon = line.find(": ");
            if (line.rfind("  " + std::to_string(groupNumber) + ".", 0) == 0) {
                ASSERT_NE(colon, std::string::npos) << line;
                if (column == std::string::npos) column = colon;
                EXPECT_EQ(colon, column) << line;
                const std::string number = line.substr(2, line.find(' ', 2) - 2);
                items[number] = line.substr(colon + 2);
            } else {
                // A value's further lines start in the value column.
                EXPECT_EQ(line.find_first_not_of(' '), column + 2) << line;
            }
            ++end;
        }
        EXPECT_EQ(rule.size(), longest);
        at = end + 1;
    }
    // Seven groups of facts, then the one naming the kept minidump.
    EXPECT_EQ(groupNumber, 8);
}

// A table: its label row, rows and rules of one width, the rows between
// bars, a rule and an empty line after them.
struct TableRows {
    std::string labels;
    std::vector<std::string> rows;
};

TableRows Table(const std::vector<std::string>& lines, size_t& at, const std::string& heading) {
    TableRows table;
    EXPECT_EQ(lines[at], heading + ":");
    const std::string rule = lines[at + 1];
    EXPECT_EQ(rule, std::string(rule.size(), '-'));
    table.labels = lines[at + 2];
    EXPECT_EQ(lines[at + 3], rule);
    size_t row = at + 4;
    for (; row < lines.size() && lines[row] != rule; ++row) {
        EXPECT_EQ(lines[row].size(), rule.size()) << lines[row];
        EXPECT_TRUE(lines[row].front() == '|' && lines[row].back() == '|') << lines[row];
        table.rows.push_back(lines[row]);
    }
    EXPECT_TRUE(row + 1 < lines.size() && lines[row + 1].empty())
        << heading << " lacks its closing rule and empty line";
    at = row + 2;
    return table;
}

std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    size_t start = 1;
    for (size_t bar = row.find('|', start); bar != std::string::npos; bar = row.find('|', start)) {
        std::string cell = row.substr(start, bar - start);
        cell.erase(cell.find_last_not_of(' ') + 1);
        cells.push_back(cell);
        start = bar + 1;
    }
    return cells;
}

TEST_F(LabReport, AnAccessViolationInTheMainThreadLeavesACompleteReport) {
    runLab("read-av");
    const std::string text = log();
    ASSERT_FALSE(text.empty()) << "no log at " << logPath();
    ASSERT_GE(text.size(), 6u);
    EXPECT_EQ(text.substr(text.size() - 6), "\r\n\r\n\r\n");
    EXPECT_NE(text.substr(text.size() - 8, 2), "\r\n") << "more than three line breaks end the report";
    const size_t lineBreaks = Occurrences(text, "\r\n");
    EXPECT_EQ(Occurrences(text, "\n"), lineBreaks) << "a line ends without CR LF";
    EXPECT_EQ(Occurrences(text, "\r"), lineBreaks) << "a lone CR";

    const std::vector<std::string> lines = base::SplitCrLfLines(text);
    ASSERT_GT(lines.size(), 60u);
    EXPECT_EQ(lines[0], "FaultraLog 6.0.20");
    EXPECT_EQ(lines[1], "");
    size_t at = 2;
    std::map<std::string, std::string> items;
    ExpectGeneralGroups(lines, at, items);
    const std::string address = items["2.2"];
    ASSERT_EQ(address.size(), 8u);
    EXPECT_EQ(items["1.2"], "FaultraLab.exe");
    EXPECT_EQ(items["1.4"].substr(0, 7), "read-av");
    EXPECT_EQ(items["2.5"], "EAccessViolation");
    EXPECT_EQ(items["2.6"],
              "Access violation at address " + address + " in module 'FaultraLab.exe'. Read of address 00000000.");
    EXPECT_EQ(items["2.7"].size(), 4u);
    EXPECT_EQ(items["2.7"].find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(items["2.8"], "1");
    EXPECT_EQ(items["2.9"], "New");
    char computer[MAX_COMPUTERNAME_LENGTH + 1] = "";
    DWORD size = sizeof computer;
    GetComputerNameA(computer, &size);
    EXPECT_EQ(items["5.1"], computer);
    // The minidump kept beside the log, named by the log, the ID and the time.
    const std::string dump = items["8.1"];
    EXPECT_EQ(dump.rfind(scratch_.file("lab_" + items["2.7"] + "_"), 0), 0u) << dump;
    EXPECT_NE(GetFileAttributesA(dump.c_str()), INVALID_FILE_ATTRIBUTES) << dump;

    // The call stack: the faulting thread first, its header marked, then the
    // raise address in the lab's routine that faulted.
    const TableRows callStack = Table(lines, at, "Call Stack Information");
    const std::vector<std::string>& stack = callStack.rows;
    ASSERT_GE(stack.size(), 4u);
    EXPECT_EQ(Cells(callStack.labels),
              (std::vector<std::string>{"Address", "Module", "Unit", "Class", "Procedure/Method", "Line"}));
    EXPECT_EQ(stack[0].rfind("|*Exception Thread: ID=", 0), 0u) << stack[0];
    EXPECT_NE(stack[0].find("; [Main]"), std::string::npos) << stack[0];
    EXPECT_EQ(stack[1], "|" + std::string(stack[1].size() - 2, '-') + "|");
    const std::vector<std::string> first = Cells(stack[2]);
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(first[0], address);
    EXPECT_EQ(first[1], "FaultraLab.exe");
    EXPECT_EQ(first[2], "LabKinds.cpp");
    EXPECT_EQ(first[4], "ReadAccessViolation");
    EXPECT_NE(first[5].find('['), std::string::npos);

    const std::vector<std::string> modules = Table(lines, at, "Modules Information").rows;
    EXPECT_TRUE(std::any_of(modules.begin(), modules.end(), [](const std::string& row) {
        const std::vector<std::string> cells = Cells(row);
        return cells.size() == 7 && cells[0] == "00400000" && cells[1] == "FaultraLab.exe";
    }));
    const std::vector<std::string> processes = Table(lines, at, "Processes Information").rows;
    EXPECT_TRUE(std::any_of(processes.begin(), processes.end(), [](const std::string& row) {
        const std::vector<std::string> cells = Cells(row);
        return cells.size() == 8 && cells[1] == "FaultraLab.exe";
    }));

    ASSERT_EQ(lines[at], "Assembler Information:");
    EXPECT_EQ(lines[at + 1], std::string(lines[at + 1].size(), '-'));
    EXPECT_GT(lines[at + 1].size(), lines[at].size());
    at += 2;
    int marked = 0;
    for (; at < lines.size() && !lines[at].empty(); ++at) {
        if (lines[at].find("; <-- EXCEPTION") == std::string::npos) continue;
        ++marked;
        EXPECT_EQ(lines[at].substr(0, 8), address);
    }
    EXPECT_EQ(marked, 1);

    ASSERT_LT(at + 25, lines.size());
    EXPECT_EQ(lines[at + 1], "Registers:");
    EXPECT_EQ(lines[at + 2], std::string(29, '-'));
    EXPECT_EQ(lines[at + 6].substr(lines[at + 6].find("EIP: ") + 5), address);
    EXPECT_EQ(lines[at + 7], "");
    EXPECT_EQ(lines[at + 8], "Stack:               Memory Dump:");
    EXPECT_EQ(lines[at + 10].substr(21, 8), address) << "the dump starts at the raise address";
    // Sixteen stack and dump lines, then the two empty lines closing the report.
    EXPECT_EQ(lines.size(), at + 10 + 16 + 2);
}

// The same error raised twice is one report whose count goes up in place;
// another error is a report of its own with its own identifier.
TEST_F(LabReport, ARepeatedErrorIsCountedInItsReport) {
    runLab("divide-by-zero");
    std::string once = log();
    const size_t count = once.find("  2.8 ");
    ASSERT_NE(count, std::string::npos);
    const size_t value = once.find(": ", count) + 2;
    ASSERT_EQ(once.substr(value, 3), "1\r\n");
    runLab("divide-by-zero");
    runLab("convert-error --thread plain");
    const std::string text = log();
    once[value] = '2';
    EXPECT_EQ(text.substr(0, once.size()), once) << "the first report changed beyond its count";

    const std::vector<std::string> lines = base::SplitCrLfLines(text);
    std::vector<std::string> ids, counts;
    for (const std::string& line : lines) {
        if (line.rfind("  2.7 ", 0) == 0) ids.push_back(line.substr(line.find(": ") + 2));
        if (line.rfind("  2.8 ", 0) == 0) counts.push_back(line.substr(line.find(": ") + 2));
    }
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(counts, (std::vector<std::string>{"2", "1"}));
}

// Every kind in every kind of thread leaves one report in a fresh log,
// naming the class it was reported as and the raise address's frame first;
// EAbort leaves none.
TEST_F(LabReport, EveryKindInEveryThreadLeavesItsReport) {
    for (const crashlab::KindCase& c : crashlab::kKinds) {
        for (const char* thread : {"", " --thread rtl", " --thread plain"}) {
            SCOPED_TRACE(std::string(c.kind) + thread);
            removeLog();
            runLab(c.kind + std::string(thread));
            const std::string text = log();
            if (!c.reportedClass) {
                EXPECT_EQ(text, "");
                continue;
            }
            const std::vector<std::string> lines = base::SplitCrLfLines(text);
            EXPECT_EQ(std::count(lines.begin(), lines.end(), "FaultraLog 6.0.20"), 1);
            EXPECT_EQ(text.substr(text.size() - std::min<size_t>(text.size(), 6)), "\r\n\r\n\r\n");
            const auto type = std::find_if(lines.begin(), lines.end(),
                                           [](const std::string& line) { return line.rfind("  2.5 ", 0) == 0; });
            ASSERT_NE(type, lines.end());
            EXPECT_EQ(type->substr(type->find(": ") + 2), c.reportedClass);
            const auto header = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
                return line.rfind("|*Exception Thread: ID=", 0) == 0;
            });
            EXPECT_NE(header, lines.end()) << "the raise address does not open the call stack";
        }
    }
}

// A thread object's exception names the object's class in its thread
// header, which is cut at the table's width.
TEST_F(LabReport, AThreadObjectsExceptionNamesItsThreadClass) {
    runLab("lab-error --thread rtl");
    const std::vector<std::string> lines = base::SplitCrLfLines(log());
    const auto header = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("|", 0) == 0 && line.find("Thread: ID=") != std::string::npos;
    });
    ASSERT_NE(header, lines.end());
    EXPECT_NE(header->find("; Class=crashlab::"), std::string::npos) << *header;
    EXPECT_EQ(header->find("[Main]"), std::string::npos) << *header;
    EXPECT_EQ(header->size(), std::next(header)->size()) << "the header is cut at the table's width";
}

// The headings and item labels of a report, without the values: what a
// report is made of.
std::vector<std::string> Outline(const std::string& text) {
    std::vector<std::string> outline;
    for (const std::string& line : base::SplitCrLfLines(text)) {
        if (!line.empty() && line.back() == ':' && line[0] != ' ') outline.push_back(line);
        if (line.rfind("  ", 0) == 0 && line.find(": ") != std::string::npos)
            outline.push_back(line.substr(0, line.find(": ")));
    }
    return outline;
}

// An access violation inside the program's custom data request handler
// ends that handler, not the handling: the report is stored whole, as
// without the fault, and nothing of custom data is in it. So too in the
// leak report at the program's end, after every unit has finalized.
TEST_F(LabReport, AFaultyEventHandlerLeavesTheReportWhole) {
    const struct {
        std::string kind, report;
    } cases[] = {{"read-av", "report: EAccessViolation"},
                 {"read-av --thread rtl", "report: EAccessViolation"},
                 {"read-av --thread plain", "report: EAccessViolation"},
                 {"leak", "report: EMemoryLeak"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        removeLog();
        runLab(c.kind);
        const std::string plain = log();
        removeLog();
        const std::string output = runLab(c.kind + " --faulty-event");
        const std::string text = log();
        EXPECT_EQ(Occurrences(output, c.report), 1u) << output;
        ASSERT_FALSE(plain.empty());
        EXPECT_EQ(Outline(text), Outline(plain)) << text;
        EXPECT_EQ(text.find("Custom Information"), std::string::npos);
        EXPECT_EQ(text.find("Handling: "), std::string::npos) << "no step of the handling failed";
        EXPECT_EQ(text.substr(text.size() - std::min<size_t>(text.size(), 6)), "\r\n\r\n\r\n");
    }
}

// The values of one item ("2.7") in every report of a log, in order.
std::vector<std::string> ItemValues(const std::string& text, const std::string& label) {
    std::vector<std::string> values;
    for (const std::string& line : base::SplitCrLfLines(text))
        if (line.rfind("  " + label + " ", 0) == 0) values.push_back(line.substr(line.find(": ") + 2));
    return values;
}

// Labs failing at the same moment into one log: eight different errors leave
// eight reports, one error raised by eight labs one report counting eight.
// A race, so a few rounds.
TEST_F(LabReport, LabsFailingTogetherLoseNoReportAndCountARepeatOnce) {
    // rethrow is left out: its report is of the first raise, convert-error's.
    const std::vector<std::string> distinct = {
        "read-av",   "write-av",      "divide-by-zero", "convert-error",
        "lab-error", "runtime-error", "throw-int",      "read-av --thread plain"};
    const std::vector<std::string> same(8, "convert-error --thread plain");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        removeLog();
        runLabsTogether(distinct);
        const std::vector<std::string> ids = ItemValues(log(), "2.7");
        EXPECT_EQ(ids.size(), 8u);
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 8u);
        EXPECT_EQ(ItemValues(log(), "2.8"), std::vector<std::string>(8, "1"));

        removeLog();
        runLabsTogether(same);
        EXPECT_EQ(ItemValues(log(), "2.7").size(), 1u);
        EXPECT_EQ(ItemValues(log(), "2.8"), std::vector<std::string>{"8"});
    }
    for (const char* waiting : {"*.pending", "*.part"}) {
        WIN32_FIND_DATAA found;
        const HANDLE left = FindFirstFileA(scratch_.file(waiting).c_str(), &found);
        EXPECT_EQ(left, INVALID_HANDLE_VALUE) << "a report was left beside the log: " << found.cFileName;
        if (left != INVALID_HANDLE_VALUE) FindClose(left);
    }
}

// A report read back: its general items and the rows of its call stack.
struct ReadReport {
    std::map<std::string, std::string> items;
    std::vector<std::string> stackRows;
    std::vector<std::string> lines;
};

ReadReport Read(const std::string& text) {
    ReadReport report;
    report.lines = base::SplitCrLfLines(text);
    size_t at = 2;
    ExpectGeneralGroups(report.lines, at, report.items);
    report.stackRows = Table(report.lines, at, "Call Stack Information").rows;
    return report;
}

uint16_t Crc16Xmodem(const std::string& text) {
    uint16_t crc = 0;
    for (const unsigned char byte : text) {
        crc ^= static_cast<uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// The identifier of an error in a thread is the checksum of the report's
// application, module and type and of the rows with a line of the faulting
// thread's own stack; the rows of its creator's stack, which follow under
// "Calling Thread", are not part of it.
TEST_F(LabReport, TheIdOfAFaultInAThreadReadsOnlyThatThreadsOwnRows) {
    for (const char* arguments : {"lab-error --thread rtl", "read-av --thread plain", "divide-by-zero"}) {
        SCOPED_TRACE(arguments);
        removeLog();
        runLab(arguments);
        const ReadReport report = Read(log());
        ASSERT_GE(report.stackRows.size(), 3u);
        ASSERT_EQ(report.stackRows[0].rfind("|*Exception Thread: ", 0), 0u) << report.stackRows[0];
        std::string summed = report.items.at("1.2") + report.items.at("2.3") + report.items.at("2.5");
        size_t row = 2;
        int ownRows = 0;
        for (; row < report.stackRows.size() && report.stackRows[row][9] == '|'; ++row) {
            const std::vector<std::string> cells = Cells(report.stackRows[row]);
            const size_t bracket = cells[5].find('[');
            if (bracket == std::string::npos) continue;
            summed += cells[2] + cells[3] + cells[4] + cells[5].substr(bracket + 1, cells[5].size() - bracket - 2);
            ++ownRows;
        }
        EXPECT_GT(ownRows, 0);
        char id[8];
        std::snprintf(id, sizeof id, "%04X", Crc16Xmodem(summed));
        EXPECT_EQ(report.items.at("2.7"), id);
        if (std::string(arguments).find("--thread") == std::string::npos) continue;
        const bool creatorShown =
            std::any_of(report.stackRows.begin() + row, report.stackRows.end(),
                        [](const std::string& r) { return r.rfind("|Calling Thread: ", 0) == 0; });
        EXPECT_TRUE(creatorShown) << "no creator's stack: the case proves nothing";
    }
}

// The stack dump shows the faulting thread's stack from where the walk
// started, at the addresses the words had there, also when the exception
// reached the runtime from a catch block and the words were read from a
// copy: its first address is the ESP of the fault.
TEST_F(LabReport, TheStackDumpStartsAtTheFaultsStackPointer) {
    setOptions("BehaviourFlags = MainModuleRule ReportHandledExceptions\r\n");
    for (const char* arguments : {"read-av", "read-av --thread rtl", "read-av --handled", "write-av --thread plain"}) {
        SCOPED_TRACE(arguments);
        removeLog();
        runLab(arguments);
        const std::vector<std::string> lines = base::SplitCrLfLines(log());
        const auto registers = std::find_if(lines.begin(), lines.end(),
                                            [](const std::string& line) { return line.rfind("ECX: ", 0) == 0; });
        const auto title = std::find(lines.begin(), lines.end(), "Stack:               Memory Dump:");
        ASSERT_NE(registers, lines.end());
        ASSERT_LT(title + 2, lines.end());
        const std::string esp = registers->substr(registers->find("ESP: ") + 5, 8);
        EXPECT_EQ((title + 2)->substr(0, 8), esp) << *(title + 2);
        EXPECT_EQ((title + 3)->substr(0, 8), [&] {
            char next[12];
            std::snprintf(next, sizeof next, "%08lX", std::stoul(esp, nullptr, 16) + 4);
            return std::string(next);
        }());
    }
}

// A thrown value that is no object has one message wherever it is shown.
TEST_F(LabReport, AThrownIntHasOneMessageEverywhere) {
    std::string output = runLab("throw-int");
    output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
    const ReadReport report = Read(log());
    const std::string message = "Unknown error message.";
    EXPECT_EQ(report.items.at("2.6"), message);
    EXPECT_NE(output.find("report: int: " + message + "\n"), std::string::npos) << output;
    ASSERT_NE(output.rfind("the exception ended the lab: "), std::string::npos) << output;
    EXPECT_EQ(output.substr(output.rfind("the exception ended the lab: ")),
              "the exception ended the lab: " + message + "\n");
}

// Every process of the table with the priority class the system gives it;
// this test's own process below normal while the lab runs.
TEST_F(LabReport, ProcessPrioritiesAreTheSystems) {
    const DWORD ownClass = GetPriorityClass(GetCurrentProcess());
    ASSERT_TRUE(SetPriorityClass(GetCurrentProcess(), BELOW_NORMAL_PRIORITY_CLASS));
    runLab("convert-error");
    SetPriorityClass(GetCurrentProcess(), ownClass);
    const std::map<DWORD, std::string> names = {
        {IDLE_PRIORITY_CLASS, "Low"},      {BELOW_NORMAL_PRIORITY_CLASS, "Below-Normal"},
        {NORMAL_PRIORITY_CLASS, "Normal"}, {ABOVE_NORMAL_PRIORITY_CLASS, "Above-Normal"},
        {HIGH_PRIORITY_CLASS, "High"},     {REALTIME_PRIORITY_CLASS, "Real-Time"},
    };
    const std::vector<std::string> lines = base::SplitCrLfLines(log());
    size_t at = std::find(lines.begin(), lines.end(), "Processes Information:") - lines.begin();
    ASSERT_LT(at, lines.size());
    const TableRows processes = Table(lines, at, "Processes Information");
    int own = 0, compared = 0;
    for (const std::string& row : processes.rows) {
        const std::vector<std::string> cells = Cells(row);
        ASSERT_EQ(cells.size(), 8u) << row;
        if (std::stoul(cells[0]) == GetCurrentProcessId()) {
            ++own;
            EXPECT_EQ(cells[5], "Below-Normal") << row;
            continue;
        }
        const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, std::stoul(cells[0]));
        if (!process) continue;  // ended since
        const DWORD priorityClass = GetPriorityClass(process);
        CloseHandle(process);
        ASSERT_TRUE(names.count(priorityClass)) << row;
        EXPECT_EQ(cells[5], names.at(priorityClass)) << row;
        ++compared;
    }
    EXPECT_EQ(own, 1);
    EXPECT_GT(compared, 0);
}

// The freeze watchdog against the lab's main thread: a block longer than the
// time-out is reported once, the main thread taken within a second after
// the time-out, with the main
// thread's stack in the blocking routine; a shorter block, or the watchdog
// switched off, is not reported.
TEST_F(LabReport, AFrozenMainThreadIsReportedOnceWithTheRoutineThatBlocks) {
    struct Case {
        const char* arguments;
        const char* options;
        size_t reports;
    };
    const Case cases[] = {
        {"freeze 3", "FreezeTimeoutSecs = 2\r\n", 1},
        {"freeze 1", "FreezeTimeoutSecs = 2\r\n", 0},
        {"freeze 3", "FreezeTimeoutSecs = 2\r\nFreezeDetection = false\r\n", 0},
    };
    const std::string reportLine = "report: EFrozenApplication: The application seems to be frozen.";
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.arguments) + " with " + each.options);
        removeLog();
        setOptions(each.options);
        const std::string output = runLab(each.arguments);
        EXPECT_EQ(Occurrences(output, reportLine), each.reports) << output;
        EXPECT_NE(output.find("reports while blocked: " + std::to_string(each.reports)), std::string::npos) << output;
        if (each.reports == 0) {
            EXPECT_EQ(log(), "");
            continue;
        }
        // The watchdog took the main thread within a second after the time-out.
        const std::string held = "the main thread was held ";
        ASSERT_EQ(Occurrences(output, held), 1u) << output;
        const unsigned long heldAt = std::stoul(output.substr(output.find(held) + held.size()));
        EXPECT_GE(heldAt, 2000u) << output;
        EXPECT_LE(heldAt, 3000u) << output;

        ReadReport report = Read(log());
        EXPECT_EQ(report.items["2.5"], "EFrozenApplication");
        ASSERT_GE(report.stackRows.size(), 3u);
        EXPECT_EQ(report.stackRows[0].rfind("|*Exception Thread: ID=", 0), 0u) << report.stackRows[0];
        EXPECT_NE(report.stackRows[0].find("; [Main]"), std::string::npos) << report.stackRows[0];
        const auto groupEnd =
            std::find_if(report.stackRows.begin() + 1, report.stackRows.end(),
                         [](const std::string& row) { return row.find("Thread: ID=") != std::string::npos; });
        EXPECT_TRUE(std::any_of(report.stackRows.begin(), groupEnd, [](const std::string& row) {
            const std::vector<std::string> cells = Cells(row);
            return cells.size() == 6 && cells[2] == "LabFreeze.cpp" && cells[4] == "BlockMessageLoop";
        })) << log();
    }
}

// The leak tracker in the lab: what "leak" leaves is reported at the end in
// groups by type and place, the small blocks of one place counted together;
// a write past a block's end and a second release are reported where they
// happen; a run that releases everything (the runtime's own blocks are not
// the program's) reports no leak.
TEST_F(LabReport, TheLeakTrackerReportsLeaksOverrunsAndSecondReleases) {
    const std::string leakReport = "report: EMemoryLeak: ";
    struct Misuse {
        const char* kind;
        const char* report;
    };
    const Misuse misuses[] = {
        {"overrun", "report: EMemoryOverrun: Memory Overrun leak."},
        {"double-free", "report: EMultiFree: Multi Free memory leak."},
        {"lab-error --handled", "the lab caught: The lab's own exception class"},
    };
    for (const Misuse& each : misuses) {
        SCOPED_TRACE(each.kind);
        removeLog();
        const std::string output = runLab(each.kind);
        EXPECT_EQ(Occurrences(output, each.report), 1u) << output;
        EXPECT_EQ(Occurrences(output, leakReport), 0u) << output;
    }

    removeLog();
    const std::string output = runLab("leak");
    EXPECT_EQ(Occurrences(output, leakReport + "Memory Leak: Total size=4304 - Count=13"), 1u) << output;
    ReadReport report = Read(log());
    EXPECT_EQ(report.items["2.5"], "EMemoryLeak");
    struct Group {
        const char* header;
        const char* routine;
    };
    const Group groups[] = {
        {"|+Memory Leak: Type=crashlab::TLabLeakedRecord; Total size=44; Count=1", "LeakObject"},
        {"|+Memory Leak: Type=Data; Total size=100; Count=1", "LeakRawBlock"},
        {"|+Memory Leak: Type=Data; Total size=4000; Count=1", "LeakResizedBlock"},
        {"|+Memory Leak: Type=Data; Total size=160; Count=10", "LeakSmallBlocks"},
    };
    const std::vector<std::string>& rows = report.stackRows;
    size_t headers = 0;
    for (const std::string& row : rows) headers += row.rfind("|+Memory Leak: ", 0) == 0;
    EXPECT_EQ(headers, std::size(groups)) << log();
    for (const Group& group : groups) {
        SCOPED_TRACE(group.header);
        const auto header = std::find_if(rows.begin(), rows.end(), [&](const std::string& row) {
            return row.rfind(std::string(group.header) + " ", 0) == 0 ||
                   row.rfind(std::string(group.header) + "|", 0) == 0;
        });
        ASSERT_NE(header, rows.end()) << log();
        const auto first =
            std::find_if(header + 1, rows.end(), [](const std::string& row) { return Cells(row).size() == 6; });
        ASSERT_NE(first, rows.end());
        const std::vector<std::string> cells = Cells(*first);
        EXPECT_EQ(cells[2], "LabLeaks.cpp") << *first;
        EXPECT_EQ(cells[4], group.routine) << *first;
    }
}

// The header rows of a leak report's groups, without their padding.
std::vector<std::string> LeakHeaders(const std::vector<std::string>& stackRows) {
    std::vector<std::string> headers;
    for (const std::string& row : stackRows)
        if (row.rfind("|+Memory Leak: ", 0) == 0) headers.push_back(row.substr(0, row.find_last_not_of(" |") + 1));
    return headers;
}

// Objects whose constructor allocated two further blocks, one alone and
// three from one place: with sons folded (flag 0x02) each object's leak
// holds its own blocks and the three count together, named by the objects'
// class and the routine that allocated them; without, the blocks are leaks
// of their own.
TEST_F(LabReport, BlocksAnObjectsConstructorAllocatedFoldIntoItsLeak) {
    const std::string leakReport = "report: EMemoryLeak: Memory Leak: ";
    const std::string objects = "|+Memory Leak: Type=crashlab::TLabLeakedAssembly; ";
    struct Case {
        uint8_t flags;
        const char* message;
        std::vector<std::string> headers;
    };
    const Case cases[] = {
        {0x11,
         "Total size=944 - Count=12",
         {objects + "Total size=12; Count=1", "|+Memory Leak: Type=Data; Total size=96; Count=4",
          "|+Memory Leak: Type=Data; Total size=800; Count=4", objects + "Total size=36; Count=3"}},
        {0x13, "Total size=944 - Count=4", {objects + "Total size=236; Count=1", objects + "Total size=708; Count=3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        useLabWithLeakFlags(c.flags);
        removeLog();
        const std::string output = runLab("leak-parts");
        EXPECT_EQ(Occurrences(output, leakReport + c.message), 1u) << output;
        const std::vector<std::string> rows = Read(log()).stackRows;
        EXPECT_EQ(LeakHeaders(rows), c.headers) << log();
        for (size_t at = 0; at < rows.size(); ++at) {
            if (rows[at].rfind(objects, 0) != 0) continue;
            const auto first = std::find_if(rows.begin() + at + 1, rows.end(),
                                            [](const std::string& row) { return Cells(row).size() == 6; });
            ASSERT_NE(first, rows.end());
            EXPECT_EQ(Cells(*first)[4], "LeakAssembly") << *first;
        }
    }
}

// Blocks the lab's variables still hold (a cache of static storage, which
// the C++ runtime releases at exit, and the block a global points at) are
// no leaks with flag 0x04; a block that nothing holds still is, and so is
// everything without the flag.
TEST_F(LabReport, BlocksStaticsStillHoldAreNoLeaksWhenAsked) {
    const std::string leakReport = "report: EMemoryLeak: Memory Leak: ";
    const std::string unheld = "|+Memory Leak: Type=Data; Total size=48; Count=1";
    std::string output = runLab("leak-static");
    std::vector<std::string> headers = LeakHeaders(Read(log()).stackRows);
    EXPECT_GT(headers.size(), 1u) << log();
    EXPECT_EQ(std::count(headers.begin(), headers.end(), unheld), 1) << log();

    useLabWithLeakFlags(0x15);
    struct Case {
        const char* kind;
        const char* message;
        std::vector<std::string> headers;
    };
    const Case cases[] = {
        {"leak-static", "Total size=48 - Count=1", {unheld}},
        {"leak",
         "Total size=4288 - Count=12",
         {"|+Memory Leak: Type=crashlab::TLabLeakedRecord; Total size=44; Count=1",
          "|+Memory Leak: Type=Data; Total size=100; Count=1", "|+Memory Leak: Type=Data; Total size=4000; Count=1",
          "|+Memory Leak: Type=Data; Total size=144; Count=9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        removeLog();
        output = runLab(c.kind);
        EXPECT_EQ(Occurrences(output, leakReport + c.message), 1u) << output;
        EXPECT_EQ(LeakHeaders(Read(log()).stackRows), c.headers) << log();
    }
}

}  // namespace
