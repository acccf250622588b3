/*
 * Checks the text table drawn from a list of call stack entries. The fixture turns Frame values
 * and leak records into entries tied to one module. It renders them with a thread-facts callback
 * that knows thread 1234 as the main thread and thread 99 as priority 2, class TWorker, and leaves
 * every other id unregistered. Each test splits the output on CR LF and compares whole rows:
 * title, rules, column labels, group headers and entry rows. Each column is as wide as its widest
 * cell.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "crash/config/ModuleOptions.h"
#include "crash/report/text/CallStackTable.h"

namespace {

using faultra::TFaultraStackEntry;

// One entry as the tests set it up. With withModule false the entry has no module and its Module
// cell is blank, and a non-empty note is added to the group header in parentheses.
struct Frame {
    uint8_t kind;
    uint32_t threadId;
    bool live;
    bool first;
    uint32_t address;
    const char* unit;
    const char* ownerClass;
    const char* routine;
    int line;
    int linesInto;
    bool withModule = true;
    const char* note = "";
};

class CallStackTableTest : public testing::Test {
protected:
    CallStackTableTest() { module_.FilePath = "C:\\Orventa\\Mendora.exe"; }

    void add(const Frame& frame) {
        auto entry = std::make_unique<TFaultraStackEntry>();
        entry->Kind = frame.kind;
        entry->Module = frame.withModule ? &module_ : nullptr;
        entry->ThreadId = frame.threadId;
        entry->LiveStack = frame.live;
        entry->IsFirstAddress = frame.first;
        entry->CodeAddress = frame.address;
        entry->UnitFile.assign(frame.unit);
        entry->OwnerClass.assign(frame.ownerClass);
        entry->Routine.assign(frame.routine);
        entry->SourceLine = frame.line;
        entry->LinesIntoRoutine = frame.linesInto;
        entry->Note.assign(frame.note);
        stack_.append(std::move(entry));
    }
    // Leak entries carry a type name, total size and count, which their group header shows in
    // place of thread facts.
    void addLeak(const char* type, int32_t size, int32_t count) {
        auto entry = std::make_unique<TFaultraStackEntry>();
        entry->Kind = faultra::kKindLine;
        entry->Module = &module_;
        entry->IsLeak = 1;
        entry->LiveStack = 1;
        entry->IsFirstAddress = 1;  // each leak's first allocation address starts its group
        entry->LeakTypeName.assign(type);
        entry->LeakTotalSize = size;
        entry->LeakCount = count;
        entry->CodeAddress = 0x401500;
        entry->Routine.assign("NewRecord");
        stack_.append(std::move(entry));
    }
    std::string table(uint32_t shownKinds = kRoutinesUnitsLines) const {
        return faultra::CallStackTable(stack_, shownKinds, options_, [](uint32_t id) {
            faultra::ThreadFacts facts;
            facts.registered = id == 1234 || id == 99;
            facts.priority = id == 99 ? 2 : 0;
            facts.className = id == 99 ? "TWorker" : "";
            facts.mainThread = id == 1234;
            return facts;
        });
    }
    // A piece left without CR LF fails the test and is dropped, so a trailing empty string in the
    // expected rows means the table ends with an empty line.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> result;
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find("\r\n", start);
            EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
            if (end == std::string::npos) break;
            result.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return result;
    }

    // 0x1C shows kinds 2 to 4, so kind 1 entries are skipped.
    static constexpr uint32_t kRoutinesUnitsLines = (1 << 2) | (1 << 3) | (1 << 4);
    faultra::TFaultraModuleInfo module_;
    faultra::TFaultraStackList stack_;
    faultra::TFaultraModuleOptions options_{"Mendora.exe"};
};

// The first IsFirstAddress entry opens an *Exception Thread group. A later change of thread opens
// a Running Thread group, and entries off the live stack open a Calling Thread group. An empty row
// comes before each new thread id, but not between the live and copied stacks of thread 99. Each
// row is 68 characters: cells of 8+11+12+9+16+5 plus 7 bars.
TEST_F(CallStackTableTest, ThreadGroupsWithTheirHeaders) {
    add({4, 1234, true, true, 0x401A2B, "MainForm.cpp", "TMainForm", "VerifyBtnClick", 42, 3});
    add({4, 1234, true, false, 0x401000, "Main.cpp", "", "WinMain", 7, 1});
    add({1, 1234, true, false, 0x7C800000, "", "", "", 0, 0});  // a kind not shown
    add({4, 99, true, false, 0x402000, "Worker.cpp", "TWorker", "Execute", 10, 0});
    add({2, 99, false, false, 0x402100, "", "", "ThreadProc", 0, 0, false});
    // Thread id 0xFFFFFFFF is headed ID=0 as an unregistered thread, and its note follows the
    // class.
    add({3, 0xFFFFFFFF, true, false, 0x403000, "Pool.cpp", "", "Run", 3, 1, true, "copied at start"});
    // The Line cell is SourceLine with LinesIntoRoutine in brackets, e.g. 42[3]. The ThreadProc
    // row has no module, unit, class or line, so those cells are blank.
    const std::vector<std::string> expected = {"Call Stack Information:",
                                               "--------------------------------------------------------------------",
                                               "|Address |Module     |Unit        |Class    |Procedure/Method|Line |",
                                               "--------------------------------------------------------------------",
                                               "|*Exception Thread: ID=1234; Priority=0; Class=; [Main]            |",
                                               "|------------------------------------------------------------------|",
                                               "|00401A2B|Mendora.exe|MainForm.cpp|TMainForm|VerifyBtnClick  |42[3]|",
                                               "|00401000|Mendora.exe|Main.cpp    |         |WinMain         |7[1] |",
                                               "|------------------------------------------------------------------|",
                                               "|                                                                  |",
                                               "|Running Thread: ID=99; Priority=2; Class=TWorker                  |",
                                               "|------------------------------------------------------------------|",
                                               "|00402000|Mendora.exe|Worker.cpp  |TWorker  |Execute         |10[0]|",
                                               "|------------------------------------------------------------------|",
                                               "|Calling Thread: ID=99; Priority=2; Class=TWorker                  |",
                                               "|------------------------------------------------------------------|",
                                               "|00402100|           |            |         |ThreadProc      |     |",
                                               "|------------------------------------------------------------------|",
                                               "|                                                                  |",
                                               "|Running Thread: ID=0; Priority=??; Class= (copied at start)       |",
                                               "|------------------------------------------------------------------|",
                                               "|00403000|Mendora.exe|Pool.cpp    |         |Run             |3[1] |",
                                               "--------------------------------------------------------------------",
                                               ""};
    EXPECT_EQ(lines(table()), expected);
}

// Text 92 is the Address label. At 19 characters it is wider than an 8-digit address, so the
// column grows to 19, addresses are padded on the right, and the top rule widens with the label
// row.
TEST_F(CallStackTableTest, ALongerAddressLabelWidensItsColumn) {
    options_.SetText(92, "Endereço na memória");
    add({4, 1234, true, true, 0x401A2B, "A.cpp", "", "F", 1, 0});
    const std::vector<std::string> rows = lines(table());
    ASSERT_GE(rows.size(), 7u);
    EXPECT_EQ(rows[2].substr(0, 21), "|Endereço na memória|");
    EXPECT_EQ(rows[6].substr(0, 21), "|00401A2B           |");
    EXPECT_EQ(rows[1].size(), rows[2].size());
}

// The 300-character note makes the header longer than the table, so it is cut to the table's width
// with its closing bar kept.
TEST_F(CallStackTableTest, HeadersAreCutAtTheTableWidth) {
    const std::string note(300, 'n');
    add({4, 1234, true, true, 0x401A2B, "A.cpp", "", "ProcedimentoComUmNomeBemComprido", 1, 0, true, note.c_str()});
    const std::vector<std::string> rows = lines(table());
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[4].size(), rows[1].size());
    EXPECT_EQ(rows[4].substr(0, 18), "|*Exception Thread");
    EXPECT_EQ(rows[4].back(), '|');
    EXPECT_EQ(rows[4][rows[4].size() - 2], 'n');
}

TEST_F(CallStackTableTest, AListWithoutTheFirstAddressStartsWithARunningThread) {
    add({4, 77, true, false, 0x401000, "A.cpp", "", "F", 1, 0});
    const std::vector<std::string> rows = lines(table());
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows[4].substr(0, 40), "|Running Thread: ID=77; Priority=??; Cla");
    EXPECT_EQ(rows[5][1], '-');
}

// Text 106 renames the type Data. The rows are: 0 title, 1 rule, 2 labels, 3 rule, 4 first leak
// header, 5 rule, 6 entry, 7 closing rule, 8 empty row, 9 second header.
TEST_F(CallStackTableTest, LeakHeadersNameTheirTypeSizeAndCount) {
    options_.SetText(106, "Dados");
    addLeak("Data", 4096, 2);
    addLeak("TTable", 64, 1);
    const std::vector<std::string> rows = lines(table());
    ASSERT_GE(rows.size(), 13u);
    EXPECT_EQ(rows[4].substr(0, 50), "|+Memory Leak: Type=Dados; Total size=4096; Count=");
    EXPECT_EQ(rows[8], "|" + std::string(rows[1].size() - 2, ' ') + "|");
    EXPECT_EQ(rows[9].substr(0, 2), "|+");
    EXPECT_NE(rows[9].find("Type=TTable; Total size=64; Count=1"), std::string::npos);
}

// With no entries the columns take their label widths, except Address, which keeps 8 characters.
// The bottom rule equals the top rule.
TEST_F(CallStackTableTest, AnEmptyStackStillHasItsLabelsAndRules) {
    const std::vector<std::string> rows = lines(table());
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[2], "|Address |Module|Unit|Class|Procedure/Method|Line|");
    EXPECT_EQ(rows[4], rows[1]);
    EXPECT_EQ(rows[5], "");
}

}  // namespace
