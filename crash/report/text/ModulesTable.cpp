/*
 * Renders the loaded-modules table: seven cells per module under a consecutive run of option
 * texts, with the handle column at least eight characters wide. Widths are fixed only after every
 * row has been seen, so the handle cells are formatted a second time to the final width.
 */
#include "crash/report/text/ModulesTable.h"

#include <cstdio>
#include <vector>

#include "base/PathPieces.h"
#include "crash/config/TimeTexts.h"
#include "crash/report/text/PathFolder.h"
#include "crash/report/text/TextTable.h"

namespace faultra {
namespace {

enum Text : int { kTitle = 10, kHandle = 126, kPath = 132 };
constexpr size_t kHandleWidth = 8;

}  // namespace

std::vector<std::string> ModuleCells(const TFaultraModuleInfo& module) {
    char handle[16];
    std::snprintf(handle, sizeof handle, "%0*X", static_cast<int>(kHandleWidth), module.Instance);
    return {handle,
            base::FileNameOf(module.FilePath),
            module.FileDescription,
            module.FileVersion,
            std::to_string(module.FileSize),
            DateTimeStamp(module.FileTime),
            PathFolder(module.FilePath)};
}

std::string ModulesTable(const TFaultraModulesList& modules, const TFaultraModuleOptions& options) {
    // With the modules sections flag off, only the title and its short rule are returned and the
    // list is not read.
    if (!HasBit(options.LogFlags(), ModulesSections)) return TableTitleOnly(options.GetText(kTitle));
    TableCells labels;
    for (int text = kHandle; text <= kPath; ++text) labels.push_back(options.GetText(text));
    TextTable table(std::move(labels), {kHandleWidth});
    std::vector<TableCells> rows;
    for (size_t i = 0; i < modules.count(); ++i) {
        rows.push_back(ModuleCells(modules[i]));
        table.widen(rows.back());
    }
    // The handle is padded with zeros to its column's width, which a longer
    // label may set wider than its own.
    char handle[32];
    // Example: a handle label of 10 characters makes width(0) 10, so handle 0x400000 becomes
    // 0000400000.
    for (size_t i = 0; i < rows.size(); ++i) {
        std::snprintf(handle, sizeof handle, "%0*X", static_cast<int>(table.width(0)), modules[i].Instance);
        rows[i][0] = handle;
    }
    return table.render(options.GetText(kTitle), rows);
}

}  // namespace faultra
