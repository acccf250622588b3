/*
 * Renders the processes table the same way as the modules table: eight cells per process under a
 * consecutive run of option texts, with every column widened by each row before rendering and no
 * minimum widths.
 */
#include "crash/report/text/ProcessesTable.h"

#include <vector>

#include "base/PathPieces.h"
#include "crash/report/text/PathFolder.h"
#include "crash/report/text/TextTable.h"

namespace faultra {
namespace {

enum Text : int { kTitle = 12, kId = 133, kPath = 140 };

}  // namespace

std::vector<std::string> ProcessCells(const TFaultraProcessInfo& process) {
    return {std::to_string(process.Pid),
            base::FileNameOf(process.ImagePath),
            process.FileDescription,
            process.FileVersion,
            std::to_string(process.WorkingSet),
            PriorityClassName(process.PriorityClass),
            process.ThreadCount ? std::to_string(process.ThreadCount) : "??",
            PathFolder(process.ImagePath)};
}

std::string ProcessesTable(const TFaultraProcessesList& processes, const TFaultraModuleOptions& options) {
    // Shares the modules sections flag, so switching modules off hides this table too.
    if (!HasBit(options.LogFlags(), ModulesSections)) return TableTitleOnly(options.GetText(kTitle));
    TableCells labels;
    for (int text = kId; text <= kPath; ++text) labels.push_back(options.GetText(text));
    TextTable table(std::move(labels), {});
    std::vector<TableCells> rows;
    for (size_t i = 0; i < processes.count(); ++i) {
        rows.push_back(ProcessCells(processes[i]));
        table.widen(rows.back());
    }
    return table.render(options.GetText(kTitle), rows);
}

}  // namespace faultra
