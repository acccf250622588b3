/*
 * Registers a handler at the unit's start-up that answers the crash runtime's password requests
 * with the MENDORA_DEBUG_DATA_PASSWORD macro's value, and removes the handler at the unit's
 * shut-down.
 */
#include "app/DebugDataPassword.h"

#include "crash/config/Events.h"

namespace app {
namespace {

faultra::EventRegistration registration = 0;

void AnswerPasswordRequests() {
    faultra::TFaultraLogHandlers handlers;
    handlers.PasswordRequest = [](const faultra::TFaultraExceptionRecord&, std::string& password) {
        password = MENDORA_DEBUG_DATA_PASSWORD;
    };
    registration = faultra::RegisterEventHandlers(std::move(handlers));
}

void StopAnswering() { faultra::UnregisterEventHandlers(registration); }

}  // namespace

const rtl::Unit kDebugDataPasswordUnit = {"MendoraPassword", AnswerPasswordRequests, StopAnswering};

}  // namespace app
