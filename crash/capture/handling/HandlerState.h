#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace faultra {

class TFaultraModuleOptionsEx;
class TFaultraThreadsList;
class TFaultraStackList;

// How the handler goes on after the filters: full handling, leaving the
// exception to the caller's previous handling, or nothing at all.
enum class HandlerAction : uint8_t { Nothing = 0, Previous = 1, Full = 2 };

// What the end of handling does: nothing, terminate, or restart.
enum class EndAction : uint8_t { None = 0, Terminate = 1, Restart = 2 };

// The handler's state, process-wide. Only the handler writes it, one
// exception at a time under the dispatcher lock.
struct HandlerState {
    SYSTEMTIME exceptionTime{};
    void* handledObject = nullptr;
    int progressSection = 0;
    void* lastHandledAddress = nullptr;
    uint8_t dialogKind = 0;
    bool filterApplied = false;
    HandlerAction action = HandlerAction::Full;
    EndAction endAction = EndAction::None;
    bool terminateRequested = false;
    bool continueHandling = true;
    bool sendWanted = false;
    bool attachScreenshot = false;
    bool duplicate = false;
    uint32_t handledCount = 0;
    std::string lastMessage;
    std::string customMessage;
    std::string bugIdentifier;
    std::string reportText;
    std::deque<FILETIME> crashTimes;
    std::vector<std::string> customDataLines;
    RECT dialogPlacement{};
    bool handlingDirectly = false;
    // The dialogs let the waiting faulting thread handle messages.
    std::atomic<bool> faultingThreadMayPump{false};
    // The options in force for the exception being handled.
    std::unique_ptr<TFaultraModuleOptionsEx> options;
    std::unique_ptr<TFaultraThreadsList> threadSnapshot;
    // The call stacks of the exception being handled (kept when sending goes
    // on in the background).
    std::unique_ptr<TFaultraStackList> stack;
    // Why a restart became a termination, for the log and the message.
    std::string endNote;
};

HandlerState& Handling();

}  // namespace faultra
