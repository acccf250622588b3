/*
 * Runs routines through the protected-section wrapper and checks both outcomes. With no internal
 * error handler, a fault comes back as an exception whose message names the section and the
 * original error. With a handler set, the handler receives the section and the failing routine's
 * address, and the caller sees an empty EAbort. The handler is process-wide, so each test sets it
 * first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "crash/config/ProtectedSection.h"
#include "rtl/Exceptions.h"

namespace {

std::string handled;

void Fails() { throw rtl::EConvertError("boom"); }
void FailsWithoutMessageObject() { throw 7; }
void Succeeds() {}
void RecordSection(const std::string& text) { handled = text; }

// Returns "class: message" for whatever exception the section lets out, or "nothing" when the
// section returns normally.
std::string MessageOf(void (*routine)(), const char* section) {
    try {
        faultra::RunProtectedSection(routine, section);
    } catch (const rtl::Exception& e) {
        return std::string(e.className()) + ": " + e.message();
    }
    return "nothing";
}

TEST(ProtectedSection, WithoutAHandlerTheFaultBecomesAnExceptionNamingTheSection) {
    faultra::SetInternalErrorHandler(nullptr);
    EXPECT_EQ(MessageOf(Succeeds, "QHook.Init"), "nothing");
    EXPECT_EQ(MessageOf(Fails, "QHook.Init"), "Exception: Critical error at: \"QHook.Init\"\r\nError: \"boom\".");
    EXPECT_EQ(MessageOf(FailsWithoutMessageObject, "QHook.Done"),
              "Exception: Critical error at: \"QHook.Done\"\r\nError: \"General internal error.\".");
}

TEST(ProtectedSection, WithAHandlerTheFaultIsLoggedAndTheSectionEndsSilently) {
    faultra::SetInternalErrorHandler(RecordSection);
    handled.clear();
    EXPECT_EQ(MessageOf(Fails, "ExceptionLog.Init"), "EAbort: ");
    char expected[64];
    // The address is printed as eight hex digits, so the routine's address is cut to unsigned to
    // match.
    std::snprintf(expected, sizeof expected, "ExceptionLog.Init (Address: %08X)",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(&Fails)));
    EXPECT_EQ(handled, expected);
    // Cleared again so that later tests do not log into handled.
    faultra::SetInternalErrorHandler(nullptr);
}

}  // namespace
