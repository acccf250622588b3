/*
 * Assembles one report's text from its inputs: the general part, the assembler and CPU parts, then
 * the call-stack, modules and processes tables. These are joined into the full text in a fixed
 * order that differs from the build order. Before each build step, a marker goes to the optional
 * progress callback. The pieces kept in ReportText let InsertReportGroup later splice an extra
 * group in right after the general part.
 */
#include "crash/report/text/ReportText.h"

#include "crash/debuginfo/stack/StackList.h"
#include "crash/report/cpu/CpuPart.h"
#include "crash/report/text/CallStackTable.h"
#include "crash/report/text/ModulesTable.h"
#include "crash/report/text/ProcessesTable.h"
#include "crash/report/text/TextTable.h"

namespace faultra {
namespace {

enum Text : int { kAssemblerTitle = 14, kRegisters = 141 };

// Markers of the internal error log, in build order.
enum Marker : int {
    kGeneralGroups = 702200,
    kGeneralGroupsDone = 702233,
    kCpuParts = 7021,
    kCallStack = 7022,
    kModules = 7030,
    kProcesses = 7035,
    kFullText = 7040,
};

// With no progress callback set, markers are simply dropped.
void Mark(const ReportInputs& inputs, int marker) {
    if (inputs.progress) inputs.progress(marker);
}

void SetCpuParts(ReportText& report, const ReportInputs& inputs, const TFaultraModuleOptions& options) {
    if (HasBit(options.LogFlags(), CpuSections)) {
        AssemblerSection assembler = BuildAssemblerPart(inputs.raiseAddress, inputs.names, options);
        report.assemblerHeading = std::move(assembler.heading);
        report.assemblerPart = std::move(assembler.listing);
        report.cpuPart =
            BuildCpuPart(inputs.context, inputs.walkStart, inputs.raiseAddress, options, inputs.stackWords);
        return;
    }
    // With the CPU sections off, both headings keep their title with a rule one longer than the
    // title, covering its colon, and the listing stays empty.
    const std::string title = options.GetText(kAssemblerTitle);
    report.assemblerHeading = title + ":\r\n" + std::string(title.size() + 1, '-');
    report.assemblerPart.clear();
    const std::string registers = options.GetText(kRegisters);
    report.cpuPart = registers + ":\r\n" + std::string(registers.size() + 1, '-') + "\r\n\r\n";
}

}  // namespace

ReportText BuildReportText(const ReportInputs& inputs, const TFaultraModuleOptions& options) {
    ReportText report;
    report.threadFacts = inputs.threadFacts;
    Mark(inputs, kGeneralGroups);
    report.generalPart = GeneralPart(inputs.general, options);
    Mark(inputs, kGeneralGroupsDone);

    Mark(inputs, kCpuParts);
    SetCpuParts(report, inputs, options);

    Mark(inputs, kCallStack);
    // A null list pointer is rendered as an empty list rather than skipped.
    const TFaultraStackList empty;
    const std::string callStack =
        CallStackTable(inputs.stack ? *inputs.stack : empty, inputs.shownKinds, options, inputs.threadFacts);
    Mark(inputs, kModules);
    const TFaultraModulesList noModules;
    const std::string modulesTable = ModulesTable(inputs.modules ? *inputs.modules : noModules, options);
    Mark(inputs, kProcesses);
    const TFaultraProcessesList noProcesses;
    const std::string processesTable = ProcessesTable(inputs.processes ? *inputs.processes : noProcesses, options);

    Mark(inputs, kFullText);
    report.fullText = report.generalPart + "\r\n" + callStack + modulesTable + processesTable +
                      report.assemblerHeading + "\r\n" + report.assemblerPart + "\r\n" + report.cpuPart;
    report.lastReport = report.fullText;
    return report;
}

void InsertReportGroup(ReportText& report, std::string_view label,
                       const std::vector<std::pair<std::string, std::string>>& items) {
    const std::string group = ReportGroupText(label, items);
    // Right after the general part and the empty line under it.
    const size_t at = report.generalPart.size() + 2;
    for (std::string* text : {&report.fullText, &report.lastReport}) {
        // A text that no longer starts with the general part, or is too short, is left as it is.
        if (text->compare(0, report.generalPart.size(), report.generalPart) == 0 && text->size() >= at) {
            text->insert(at, group);
        }
    }
    // generalPart ended in CR LF and fullText adds one more. So the new general part is the old
    // one, an empty line, and the group without its trailing empty line: still a prefix of the
    // updated full text, and later insertions land after this group.
    report.generalPart += "\r\n" + group.substr(0, group.size() - 2);
}

}  // namespace faultra
