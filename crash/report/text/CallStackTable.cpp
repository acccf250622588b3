/*
 * Renders the call stack as a text table. It keeps the entries whose Kind bit is set in
 * shownKinds, builds six cells per entry and widens the table with every row before writing any
 * text. It then writes the rows in groups: a group starts at a change of thread or of live stack,
 * or at an exception's first address. Each group opens with a header row that names the thread or
 * the memory leak.
 */
#include "crash/report/text/CallStackTable.h"

#include <cstdio>
#include <vector>

#include "base/PathPieces.h"
#include "crash/report/text/AddressText.h"
#include "crash/report/text/TextTable.h"

namespace faultra {
namespace {

// Ids passed to options.GetText. Every id from kAddress to kLine, six in all, is a column label,
// taken in the order of CallStackCells's cells.
enum Text : int {
    kTitle = 8,
    kAddress = 92,
    kProcedure = 96,
    kLine = 97,
    kMain = 98,
    kExceptionThread = 99,
    kRunningThread = 100,
    kCallingThread = 101,
    kId = 102,
    kPriority = 103,
    kClass = 104,
    kMemoryLeak = 105,
    kLeakData = 106,
    kLeakType = 107,
    kLeakTotalSize = 108,
    kLeakCount = 109,
};
constexpr size_t kAddressWidth = 8;

}  // namespace

std::vector<std::string> CallStackCells(const TFaultraStackEntry& entry) {
    // The module column is filled only when the kind is known and a module is set. A source line
    // shows as "120[4]", the line number and then LinesIntoRoutine.
    const bool withModule = entry.Kind != kKindUnknown && entry.Module != nullptr;
    return {AddressHex(entry.CodeAddress),
            withModule ? base::FileNameOf(entry.Module->FilePath) : std::string(),
            entry.UnitFile.str(),
            entry.OwnerClass.str(),
            entry.Routine.str(),
            entry.SourceLine != 0
                ? std::to_string(entry.SourceLine) + "[" + std::to_string(entry.LinesIntoRoutine) + "]"
                : std::string()};
}

namespace {

std::string LeakHeader(const TFaultraStackEntry& entry, const TFaultraModuleOptions& options) {
    // A leak type of "Data" is replaced by the options' text; any other type name is shown as it
    // is.
    const std::string type =
        entry.LeakTypeName.view() == "Data" ? options.GetText(kLeakData) : entry.LeakTypeName.str();
    return options.GetText(kMemoryLeak) + ": " + options.GetText(kLeakType) + "=" + type + "; " +
           options.GetText(kLeakTotalSize) + "=" + std::to_string(entry.LeakTotalSize) + "; " +
           options.GetText(kLeakCount) + "=" + std::to_string(entry.LeakCount);
}

}  // namespace

std::string CallStackGroupHeader(const TFaultraStackEntry& entry, const TFaultraModuleOptions& options,
                                 const ThreadFactsLookup& threadFacts, bool markers) {
    // With markers, a leak header starts with "+", and an exception thread's header starts with
    // "*".
    if (entry.IsLeak) return (markers ? "+" : "") + LeakHeader(entry, options);
    std::string header;
    if (!entry.LiveStack)
        header = options.GetText(kCallingThread);
    else if (entry.IsFirstAddress)
        header = (markers ? "*" : "") + options.GetText(kExceptionThread);
    else
        header = options.GetText(kRunningThread);
    const ThreadFacts facts = threadFacts ? threadFacts(entry.ThreadId) : ThreadFacts{};
    // The id is read as signed, so 0xFFFFFFFF becomes -1 and is shown as 0.
    const int32_t id = static_cast<int32_t>(entry.ThreadId);
    header += ": " + options.GetText(kId) + "=" + std::to_string(id < 0 ? 0 : id) + "; " + options.GetText(kPriority) +
              "=" + (facts.registered ? std::to_string(facts.priority) : "??") + "; " + options.GetText(kClass) + "=" +
              (facts.registered ? facts.className : std::string());
    if (facts.mainThread) header += "; [" + options.GetText(kMain) + "]";
    if (!entry.Note.empty()) header += " (" + entry.Note.str() + ")";
    return header;
}

std::string CallStackTable(const TFaultraStackList& stack, uint32_t shownKinds, const TFaultraModuleOptions& options,
                           const ThreadFactsLookup& threadFacts) {
    TableCells labels;
    for (int text = kAddress; text <= kLine; ++text) labels.push_back(options.GetText(text));
    TextTable table(std::move(labels), {kAddressWidth});

    std::vector<const TFaultraStackEntry*> shown;
    for (size_t i = 0; i < stack.count(); ++i) {
        const TFaultraStackEntry& entry = stack[i];
        // The bit test needs Kind below 32, since shifting a 32-bit value by 32 or more is
        // undefined. Kind 3 is shown when bit 3 (value 8) of shownKinds is set.
        if (entry.Kind < 32 && (shownKinds >> entry.Kind) & 1) shown.push_back(&entry);
    }
    std::vector<TableCells> rows;
    for (const TFaultraStackEntry* entry : shown) {
        // Every row widens the table before the head is written, so all rows share the final
        // column widths.
        rows.push_back(CallStackCells(*entry));
        table.widen(rows.back());
    }

    std::string text = table.head(options.GetText(kTitle));
    const TFaultraStackEntry* previous = nullptr;
    for (size_t i = 0; i < shown.size(); ++i) {
        const TFaultraStackEntry& entry = *shown[i];
        // A group starts at the first entry, at a change of thread or of LiveStack, or at any
        // entry that is an exception's first address.
        const bool startsGroup = !previous || entry.ThreadId != previous->ThreadId ||
                                 entry.LiveStack != previous->LiveStack || entry.IsFirstAddress;
        if (startsGroup) {
            if (previous) text += table.separator();
            // A blank row separates each live-stack group from the one before it, but not the
            // first group.
            if (previous && entry.LiveStack) text += table.oneCellRow("");
            text += table.oneCellRow(CallStackGroupHeader(entry, options, threadFacts, true));
            text += table.separator();
        }
        text += table.row(rows[i]);
        previous = &entry;
    }
    return text + table.foot();
}

}  // namespace faultra
