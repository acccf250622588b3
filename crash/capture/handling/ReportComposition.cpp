/*
 * Turns an exception being handled into its report text and later adds groups to it. BuildReport
 * gathers general facts, stack, module and process lists, CPU context and thread facts into
 * ReportInputs, then builds the text. It stores the result as the shared ReportText and through
 * setReportText. InsertIntoReport edits that ReportText and refreshes the text the same way, so
 * BuildReport must run first. ReportTypeName and ReportMessage give the thrown object's name and
 * message.
 */
#include "crash/capture/handling/ReportComposition.h"

#include <cstring>
#include <exception>
#include <utility>

#include "base/AddressValue.h"
#include "base/PlainText.h"
#include "crash/capture/ProgramKind.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/StartUpFacts.h"
#include "crash/capture/ThrownObject.h"
#include "crash/capture/threads/ThreadWrappers.h"
#include "crash/config/ActiveXException.h"
#include "crash/config/ExceptionRecord.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/config/ThrownTypes.h"
#include "crash/debuginfo/lookup/ResolveAddress.h"
#include "crash/debuginfo/modules/ModulesList.h"
#include "crash/debuginfo/stack/ShownKinds.h"
#include "crash/debuginfo/stack/StackList.h"
#include "crash/report/system/ExceptionFacts.h"
#include "crash/report/system/GeneralFacts.h"
#include "crash/report/system/ProcessesList.h"
#include "crash/report/text/ReportText.h"
#include "rtl/Exceptions.h"

namespace faultra {
namespace {

// Numbers passed to the options' GetText for the custom-information and request group labels.
constexpr int kCustomInformationText = 91;
constexpr int kRequestText = 123;
constexpr const char* kMinidumpLabel = "Minidump";

// The build time written into this module's data, a date-time value.
double OwnBuildStamp() {
    // 0 when the runtime's module is missing from the module list; otherwise the stamp's bytes are
    // copied into a double.
    const TFaultraModuleInfo* own = ProcessModules().FindModule(base::AddressValue(Runtime().thisModule));
    if (!own) return 0;
    double stamp = 0;
    std::memcpy(&stamp, own->BuildStamp.data(), sizeof stamp);
    return stamp;
}

// A thread's header facts from the registry snapshot the handler took, so
// that no lock a paused thread may hold is waited for.
ThreadFacts FactsOfThread(const TFaultraThreadsList* registry, uint32_t threadId) {
    ThreadFacts facts;
    // A thread not in the snapshot, or no snapshot at all, yields default facts with registered
    // false.
    const int index = registry ? registry->findById(threadId) : -1;
    if (index < 0) return facts;
    const ThreadRecord& thread = *registry->at(static_cast<size_t>(index));
    int priority = static_cast<int>(thread.PriorityHint);
    // Without a priority hint the live priority is queried; if that fails the thread is reported
    // as unregistered.
    if (thread.PriorityHint == kNoPriority) {
        priority = GetThreadPriority(thread.ThreadHandle);
        if (priority == THREAD_PRIORITY_ERROR_RETURN) return facts;
    }
    facts.registered = true;
    facts.priority = priority;
    facts.className = ThreadObjectClassName(thread.ThreadObject);
    facts.mainThread = threadId == Runtime().mainThreadId;
    return facts;
}

std::string ObjectClassAt(uint32_t address) {
    const void* object = reinterpret_cast<const void*>(static_cast<uintptr_t>(address));
    // Empty when the address does not hold a valid object.
    return IsValidObject(object) ? ClassNameOf(object) : std::string();
}

}  // namespace

std::string ReportTypeName(const void* object) {
    // An ActiveX exception with a non-empty class-name list reports its first name; other valid
    // objects report their class name.
    if (!IsValidObject(object)) return "Unknown exception type";
    if (const std::type_info* type = TypeOfThrown(object))
        if (const auto* foreign = CaughtAs<TActiveXException>(*type, object))
            if (!foreign->ClassNames().empty()) return foreign->ClassNames().front();
    return ClassNameOf(object);
}

std::string ReportMessage(const void* object, const EXCEPTION_RECORD* osRecord) {
    const std::type_info* type = IsValidObject(object) ? TypeOfThrown(object) : nullptr;
    // Only objects caught as std::exception carry a message; invalid objects and other types get
    // the unknown-error message.
    if (!type || !CaughtAs<std::exception>(*type, object)) return rtl::kUnknownErrorMessage;
    return ExceptionMessage(MessageOf(object), osRecord);
}

void BuildReport(ExceptionBeingHandled& exception) {
    const TFaultraExceptionRecord& record = exception.record;
    ExceptionContext context;
    context.programStart = StartUpFacts().startTime;
    context.exceptionTime = exception.time;
    context.buildStampUtc = OwnBuildStamp();
    context.raiseAddress = base::AddressValue(record.RaiseAddress);
    context.typeName = exception.thrown.reportTypeName;
    context.message = exception.thrown.reportMessage;
    context.exceptionId = exception.bugIdentifier;
    context.focusClass = exception.thread.focusedControlClass;
    context.focusText = exception.thread.focusedControlText;
    context.activeControlsShown = !IsConsoleProgram();

    ReportInputs inputs;
    inputs.general = GatherGeneralValues(context);
    inputs.stack = record.StackTrace;
    inputs.shownKinds = ShownKinds(*exception.options);
    // Read by the dialogs too, while the handling holds the snapshot.
    const TFaultraThreadsList* threads = exception.threadSnapshot.get();
    // Only the raw pointer is captured, so this function must not be called after
    // exception.threadSnapshot is released.
    inputs.threadFacts = [threads](uint32_t threadId) { return FactsOfThread(threads, threadId); };
    inputs.modules = &ProcessModules();
    inputs.processes = &RunningProcesses();
    inputs.raiseAddress = context.raiseAddress;
    inputs.context = record.CpuContext;
    // The dump shows the thread's own stack addresses, whichever copy of it
    // the words are read from.
    const FaultingThread& thread = exception.thread;
    // Without a stack copy both values are the stack cursor.
    inputs.walkStart = static_cast<uint32_t>(thread.stackCopyOrigin ? thread.stackCopyOrigin : thread.stackCursor);
    inputs.stackWords = static_cast<uint32_t>(thread.stackCursor);
    inputs.names.resolve = ResolveAddressForDisplay;
    inputs.names.objectClass = ObjectClassAt;
    // Captures the exception by reference so the builder's own progress markers land in
    // progressSection while it runs.
    inputs.progress = [&exception](int marker) { exception.progressSection = marker; };

    exception.report = std::make_shared<ReportText>(BuildReportText(inputs, *exception.options));
    exception.setReportText(exception.report->fullText);
}

void InsertIntoReport(ExceptionBeingHandled& exception, InsertedGroup group, const std::vector<std::string>& lines) {
    std::vector<std::pair<std::string, std::string>> items;
    for (const std::string& line : lines) {
        // Request lines go in whole as values with empty names; others split at their first '='
        // with both sides trimmed, so "File = C:\d.dmp" gives ("File", "C:\d.dmp") and a line
        // without '=' becomes a name with an empty value.
        if (group == InsertedGroup::Request) {
            items.emplace_back("", line);
            continue;
        }
        const size_t equals = line.find('=');
        items.emplace_back(base::Trimmed(line.substr(0, equals)),
                           equals == std::string::npos ? std::string() : base::Trimmed(line.substr(equals + 1)));
    }
    // Minidump groups use a fixed label; the others take theirs from the options' texts.
    const std::string label = group == InsertedGroup::Minidump  ? std::string(kMinidumpLabel)
                              : group == InsertedGroup::Request ? exception.options->GetText(kRequestText)
                                                                : exception.options->GetText(kCustomInformationText);
    InsertReportGroup(*exception.report, label, items);
    exception.setReportText(exception.report->fullText);
}

}  // namespace faultra
