/*
 * Runs the runtime's internal routines under a catch-all. Any escaping exception becomes either a
 * call to the installed handler followed by a silent EAbort, or an exception naming the section.
 * The handler and the in-progress flag are module-level state shared by every caller.
 */
#include "crash/config/ProtectedSection.h"

#include <cstdint>
#include <cstdio>
#include <exception>

#include "rtl/Exceptions.h"

namespace faultra {
namespace {

InternalErrorHandler internalErrorHandler = nullptr;
bool internalErrorInProgress = false;

}  // namespace

void SetInternalErrorHandler(InternalErrorHandler handler) { internalErrorHandler = handler; }

bool InternalErrorInProgress() { return internalErrorInProgress; }
void SetInternalErrorInProgress(bool inProgress) { internalErrorInProgress = inProgress; }

void RunProtectedSection(void (*routine)(), const char* sectionName) {
    try {
        routine();
    } catch (...) {
        if (internalErrorHandler) {
            char text[256];
            // The text names the section and the routine's address; snprintf cuts it to 255
            // characters.
            std::snprintf(text, sizeof text, "%s (Address: %08X)", sectionName,
                          static_cast<unsigned>(reinterpret_cast<uintptr_t>(routine)));
            internalErrorHandler(text);
            throw rtl::EAbort("");
        }
        std::string message = "General internal error.";
        try {
            // Rethrowing inside a nested try recovers the message of a std::exception; any other
            // exception keeps the general text.
            throw;
        } catch (const std::exception& e) {
            message = e.what();
        } catch (...) {
        }
        throw rtl::Exception(std::string("Critical error at: \"") + sectionName + "\"\r\nError: \"" + message + "\".");
    }
}

}  // namespace faultra
