/*
 * Registers event handlers and dispatches events. Handler sets live in a process-wide registry
 * guarded by a mutex: numbered registrations plus one global set. Raising an event first forwards
 * it, through an exported entry point, to the module whose code raised the error when that is
 * another module with a runtime. Then it calls this module's handlers, newest registration first
 * and the global set last. Each handler sees the flag or list as the previous one left it. The
 * own:: functions are only the local half, and EventExports uses them to serve calls from other
 * modules.
 */
#include "crash/config/Events.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "base/ExportedProcedure.h"
#include "base/ModuleAddress.h"
#include "crash/config/EventEntryPoints.h"
#include "crash/config/ModuleData.h"

namespace faultra {
namespace {

struct EventHandlers {
    std::mutex lock;
    // Registrations are kept oldest first; HandlerSetsInOrder walks them in reverse.
    std::vector<std::pair<EventRegistration, TFaultraLogHandlers>> registrations;  // oldest first
    TFaultraLogHandlers global;
    // Ids are handed out in increasing order starting at 1.
    EventRegistration next = 1;
};

EventHandlers& Handlers() {
    static EventHandlers handlers;
    return handlers;
}

// Copies, so that a handler may register or unregister while it runs.
std::vector<TFaultraLogHandlers> HandlerSetsInOrder() {
    // The lock is held only while copying, and handlers run without it. With registrations 1 and
    // 2, the order is set 2, set 1, then global. A handler registered during a run is first called
    // on the next event.
    EventHandlers& handlers = Handlers();
    std::lock_guard<std::mutex> hold(handlers.lock);
    std::vector<TFaultraLogHandlers> sets;
    sets.reserve(handlers.registrations.size() + 1);
    for (auto it = handlers.registrations.rbegin(); it != handlers.registrations.rend(); ++it)
        sets.push_back(it->second);
    sets.push_back(handlers.global);
    return sets;
}

template <class Handler, class... Args>
void CallOwnHandlers(Handler TFaultraLogHandlers::*member, Args&&... args) {
    for (const TFaultraLogHandlers& set : HandlerSetsInOrder())
        if (set.*member) (set.*member)(args...);
}

// The entry point `name` of the module that raised the error, when that is
// another module carrying a runtime that reads this record.
template <class EntryPoint>
EntryPoint EntryOfRaisingModule(const TFaultraExceptionRecord& record, const char* name) {
    const HMODULE module = base::ModuleContaining(record.RaiseAddress);
    // A raise address inside this module resolves to the same module as RaiseExceptionNotify, so
    // the event is never forwarded to this module's own exports. The module must also pass
    // HasUsableData.
    if (!module || module == base::ModuleContaining(reinterpret_cast<const void*>(&RaiseExceptionNotify)) ||
        !HasUsableData(module))
        return nullptr;
    return base::ExportedProcedure<EntryPoint>(module, name);
}

void __stdcall AppendLine(void* owner, const char* line) {
    // This is the Append callback given to the other module; owner is RaiseListEvent's added
    // vector.
    static_cast<std::vector<std::string>*>(owner)->push_back(line ? line : "");
}

void RaiseFlagEvent(const char* entry, const TFaultraExceptionRecord& record, bool& flag) {
    if (auto other = EntryOfRaisingModule<FlagEntryPoint>(record, entry)) {
        // The bool travels as 0 or 1, and any nonzero byte the other module writes back reads as
        // true.
        uint8_t value = flag;
        other(record, &value);
        flag = value != 0;
    }
}

void RaiseActionEvent(const char* entry, const TFaultraExceptionRecord& record, TFaultraLogAction action, bool& flag) {
    if (auto other = EntryOfRaisingModule<ActionEntryPoint>(record, entry)) {
        uint8_t value = flag;
        other(record, static_cast<int32_t>(action), &value);
        flag = value != 0;
    }
}

void RaiseListEvent(const char* entry, const TFaultraExceptionRecord& record, std::vector<std::string>& lines) {
    auto other = EntryOfRaisingModule<ListEntryPoint>(record, entry);
    if (!other) return;
    std::vector<const char*> items;
    // The pointers refer to strings in lines, which is not changed until the call returns, so they
    // stay valid for the call.
    for (const std::string& line : lines) items.push_back(line.c_str());
    std::vector<std::string> added;
    const FaultraTextList list{static_cast<uint32_t>(items.size()), items.data(), &added, AppendLine};
    other(record, &list);
    // Lines the other module added come after the existing ones, before this module's own handlers
    // run.
    lines.insert(lines.end(), added.begin(), added.end());
}

}  // namespace

EventRegistration RegisterEventHandlers(TFaultraLogHandlers handlers) {
    EventHandlers& all = Handlers();
    std::lock_guard<std::mutex> hold(all.lock);
    all.registrations.emplace_back(all.next, std::move(handlers));
    // Returns the id just used, then advances next for the following registration.
    return all.next++;
}

void UnregisterEventHandlers(EventRegistration registration) {
    EventHandlers& all = Handlers();
    std::lock_guard<std::mutex> hold(all.lock);
    // An id that is not registered changes nothing.
    std::erase_if(all.registrations, [registration](const auto& entry) { return entry.first == registration; });
}

void SetGlobalEventHandlers(TFaultraLogHandlers handlers) {
    EventHandlers& all = Handlers();
    std::lock_guard<std::mutex> hold(all.lock);
    // This replaces the previous global set entirely.
    all.global = std::move(handlers);
}

namespace own {
void ExceptionNotify(const TFaultraExceptionRecord& record, bool& handle) {
    CallOwnHandlers(&TFaultraLogHandlers::ExceptionNotify, record, handle);
}
void HandledExceptionNotify(const TFaultraExceptionRecord& record, bool& handle) {
    CallOwnHandlers(&TFaultraLogHandlers::HandledExceptionNotify, record, handle);
}
void ExceptionActionNotify(const TFaultraExceptionRecord& record, TFaultraLogAction action, bool& execute) {
    CallOwnHandlers(&TFaultraLogHandlers::ExceptionActionNotify, record, action, execute);
}
void ExceptionErrorNotify(const TFaultraExceptionRecord& record, TFaultraLogAction action, bool& retry) {
    CallOwnHandlers(&TFaultraLogHandlers::ExceptionErrorNotify, record, action, retry);
}
void CustomDataRequest(const TFaultraExceptionRecord& record, std::vector<std::string>& lines) {
    CallOwnHandlers(&TFaultraLogHandlers::CustomDataRequest, record, lines);
}
void AttachedFilesRequest(const TFaultraExceptionRecord& record, std::vector<std::string>& files) {
    CallOwnHandlers(&TFaultraLogHandlers::AttachedFilesRequest, record, files);
}
void CustomWebFieldsRequest(const TFaultraExceptionRecord& record, std::vector<std::string>& fields) {
    CallOwnHandlers(&TFaultraLogHandlers::CustomWebFieldsRequest, record, fields);
}
void CustomButtonClick(const TFaultraExceptionRecord& record, bool& result) {
    CallOwnHandlers(&TFaultraLogHandlers::CustomButtonClick, record, result);
}
void PasswordRequest(const TFaultraExceptionRecord& record, std::string& password) {
    CallOwnHandlers(&TFaultraLogHandlers::PasswordRequest, record, password);
}
}  // namespace own

void RaiseExceptionNotify(const TFaultraExceptionRecord& record, bool& handle) {
    // The raising module's handlers go first, so this module's own handlers see their result and
    // have the last word on handle.
    RaiseFlagEvent(kExceptionNotifyEntry, record, handle);
    own::ExceptionNotify(record, handle);
}

void RaiseHandledExceptionNotify(const TFaultraExceptionRecord& record, bool& handle) {
    RaiseFlagEvent(kHandledExceptionNotifyEntry, record, handle);
    own::HandledExceptionNotify(record, handle);
}

void RaiseExceptionActionNotify(const TFaultraExceptionRecord& record, TFaultraLogAction action, bool& execute) {
    RaiseActionEvent(kExceptionActionNotifyEntry, record, action, execute);
    own::ExceptionActionNotify(record, action, execute);
}

void RaiseExceptionErrorNotify(const TFaultraExceptionRecord& record, TFaultraLogAction action, bool& retry) {
    RaiseActionEvent(kExceptionErrorNotifyEntry, record, action, retry);
    own::ExceptionErrorNotify(record, action, retry);
}

void RaiseCustomDataRequest(const TFaultraExceptionRecord& record, std::vector<std::string>& lines) {
    // The list is first extended by the raising module, then by this module's handlers, in that
    // order.
    RaiseListEvent(kCustomDataRequestEntry, record, lines);
    own::CustomDataRequest(record, lines);
}

void RaiseAttachedFilesRequest(const TFaultraExceptionRecord& record, std::vector<std::string>& files) {
    RaiseListEvent(kAttachedFilesRequestEntry, record, files);
    own::AttachedFilesRequest(record, files);
}

void RaiseCustomWebFieldsRequest(const TFaultraExceptionRecord& record, std::vector<std::string>& fields) {
    RaiseListEvent(kCustomWebFieldsRequestEntry, record, fields);
    own::CustomWebFieldsRequest(record, fields);
}

void RaiseCustomButtonClick(const TFaultraExceptionRecord& record, bool& result) {
    // The same two-stage order applies here: the raising module first, then the local handlers.
    RaiseFlagEvent(kCustomButtonClickEntry, record, result);
    own::CustomButtonClick(record, result);
}

}  // namespace faultra
