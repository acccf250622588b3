#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crash/config/ModuleOptions.h"
#include "crash/debuginfo/modules/ModulesList.h"
#include "crash/debuginfo/stack/StackList.h"
#include "crash/report/cpu/AssemblerPart.h"
#include "crash/report/system/ProcessesList.h"
#include "crash/report/text/GeneralGroups.h"
#include "crash/report/text/ThreadFacts.h"

namespace faultra {

// What one report is made of, taken while the exception is handled.
struct ReportInputs {
    GeneralValues general;
    const TFaultraStackList* stack = nullptr;
    uint32_t shownKinds = 0;
    ThreadFactsLookup threadFacts;
    const TFaultraModulesList* modules = nullptr;
    const TFaultraProcessesList* processes = nullptr;
    uint32_t raiseAddress = 0;
    const CONTEXT* context = nullptr;  // may be null
    uint32_t walkStart = 0;            // on the faulting thread's stack
    uint32_t stackWords = 0;           // where the stack's words are read, 0: at walkStart
    AddressNames names;
    // Told each step's marker for the internal error log.
    std::function<void(int marker)> progress;
};

// The pieces of the report and its full text.
struct ReportText {
    std::string generalPart;
    std::string assemblerHeading;
    std::string assemblerPart;
    std::string cpuPart;
    std::string fullText;
    std::string lastReport;
    // What the call stack's group headers say of each thread.
    ThreadFactsLookup threadFacts;
};

ReportText BuildReportText(const ReportInputs& inputs, const TFaultraModuleOptions& options);

// Puts a group numbered 8 after the general part and its empty line, in the
// full text and the last report alike; the general part grows by it.
void InsertReportGroup(ReportText& report, std::string_view label,
                       const std::vector<std::pair<std::string, std::string>>& items);

}  // namespace faultra
