#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "FirstChanceCases.h"
#include "crash/capture/LastRaised.h"
#include "crash/capture/RuntimeState.h"
#include "crash/capture/StartUpFacts.h"
#include "crash/capture/ThrownObject.h"
#include "crash/capture/handling/Dispatcher.h"
#include "crash/capture/handling/HandlingRescue.h"
#include "crash/capture/points/ExceptionManager.h"
#include "crash/capture/points/FirstChance.h"
#include "crash/config/Events.h"
#include "crash/config/HandlerSteps.h"
#include "crash/config/ModuleOptionsEx.h"
#include "crash/report/text/ReportText.h"
#include "rtl/Exceptions.h"
#include "rtl/Thread.h"
#include "rtl/ThrownObjects.h"
#include "tests/support/Files.h"
#include "tests/support/ScratchFolder.h"

namespace {

// What the runtime reported, seen through the program's events.
class ReportWatch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(faultra::RuntimeActive());
        faultra::TFaultraLogHandlers handlers;
        handlers.ExceptionNotify = [this](const faultra::TFaultraExceptionRecord& record, bool& handle) {
            const int now = ++inside;
            int most = mostAtOnce.load();
            while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
            }
            {
                std::lock_guard<std::mutex> hold(lock);
                classes.push_back(faultra::ClassNameOf(record.RaisedObject));
            }
            if (duringReport) duringReport(handle);
            --inside;
        };
        registration = faultra::RegisterEventHandlers(std::move(handlers));
    }
    void TearDown() override { faultra::UnregisterEventHandlers(registration); }

    int reports() {
        std::lock_guard<std::mutex> hold(lock);
        return static_cast<int>(classes.size());
    }

    std::mutex lock;
    std::vector<std::string> classes;
    std::atomic<int> inside{0};
    std::atomic<int> mostAtOnce{0};
    std::function<void(bool& handle)> duringReport;
    faultra::EventRegistration registration = 0;
};

DWORD RunAsLibraryThread(int (*function)(void*), void* parameter) {
    DWORD id = 0;
    const HANDLE thread = rtl::BeginThread(function, parameter, 0, &id);
    WaitForSingleObject(thread, 30000);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    return code;
}

// Whether first-chance analysis finds a handler agrees with what catches
// in the end: an exception nothing of the program catches is reported at
// once (the library's thread procedure then ends the thread), one that a
// handler takes is not.
TEST_F(ReportWatch, FirstChanceResultAgreesWithWhatCatches) {
    for (const auto& cases : {unoptimised::FirstChanceCases(), optimised::FirstChanceCases()}) {
        for (const FirstChanceCase& c : cases) {
            SCOPED_TRACE(c.name);
            classes.clear();
            bool caught = false;
            const DWORD code = RunAsLibraryThread(c.run, &caught);
            EXPECT_EQ(reports(), c.reported ? 1 : 0);
            EXPECT_EQ(caught, !c.reported);
            EXPECT_EQ(code, c.reported ? 1u : 0u);
        }
    }
}

__attribute__((noinline)) void RaiseForCache() { throw rtl::EConvertError("again"); }
__attribute__((noinline)) void CatchForCache() {
    try {
        RaiseForCache();
    } catch (const rtl::EConvertError&) {
    }
}
__attribute__((noinline)) int DeeperForCache() {
    volatile char frame[64];
    frame[0] = 1;
    CatchForCache();
    return frame[0];
}

// The second identical raise at the same place, on the same path, is
// decided from the cache; another path is searched again.
TEST_F(ReportWatch, RepeatedRaiseIsDecidedFromTheCache) {
    faultra::HandlerSearchCache& cache = faultra::TheHandlerSearchCache();
    cache.clear();
    CatchForCache();
    EXPECT_EQ(cache.size(), 1u);
    CatchForCache();
    EXPECT_EQ(cache.size(), 1u);
    DeeperForCache();
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(reports(), 0);
}

DWORD WINAPI RaiseWhenReleased(LPVOID start) {
    WaitForSingleObject(static_cast<HANDLE>(start), INFINITE);
    throw std::runtime_error("one of eight");
}

// Eight threads that fail at the same moment are handled one at a time,
// none lost and none waiting for ever.
TEST_F(ReportWatch, EightThreadsAtOnceAreHandledOneAfterTheOther) {
    duringReport = [](bool&) { Sleep(30); };
    const HANDLE start = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::vector<HANDLE> threads;
    for (int i = 0; i < 8; ++i) threads.push_back(CreateThread(nullptr, 0, RaiseWhenReleased, start, 0, nullptr));
    SetEvent(start);
    EXPECT_EQ(WaitForMultipleObjects(8, threads.data(), TRUE, 60000), WAIT_OBJECT_0);
    for (HANDLE thread : threads) {
        DWORD code = 0;
        GetExitCodeThread(thread, &code);
        EXPECT_EQ(code, 1u);
        CloseHandle(thread);
    }
    CloseHandle(start);
    EXPECT_EQ(reports(), 8);
    EXPECT_EQ(mostAtOnce.load(), 1);
}

// Hands the exception in flight to the runtime as an application's handler would.
bool HandOver(const std::exception& error) {
    (void)error;
    return faultra::ExceptionManager(rtl::CurrentThrownObject(), nullptr, faultra::DisplayMode::Desktop,
                                     faultra::Runtime().thisModule);
}

TEST_F(ReportWatch, ExceptionInsideTheHandlingOfAnotherIsAnsweredWithoutAReport) {
    int innerAnswer = -1;
    duringReport = [&innerAnswer](bool&) {
        try {
            throw std::logic_error("inside the handling");
        } catch (const std::exception& e) {
            innerAnswer = HandOver(e);
        }
    };
    try {
        throw rtl::EConvertError("outer");
    } catch (const std::exception& e) {
        EXPECT_FALSE(HandOver(e)) << "dealt with: the program's own box stays away";
    }
    EXPECT_EQ(innerAnswer, 0);
    EXPECT_EQ(reports(), 1);
}

TEST_F(ReportWatch, AbortIsNeverReported) {
    try {
        throw rtl::EAbort("");
    } catch (const std::exception& e) {
        EXPECT_TRUE(HandOver(e));
    }
    EXPECT_EQ(reports(), 0);
}

// A filter leaves the exception to the program's previous handling (1) or
// swallows it (0), either way without the runtime's handling.
TEST_F(ReportWatch, FiltersLeaveOrSwallowTheException) {
    faultra::TFaultraModuleOptionsEx& options = *faultra::RuntimeOptions();
    const struct {
        uint8_t handlerKind;
        bool previousRuns;
    } cases[] = {{1, true}, {0, false}};
    for (const auto& c : cases) {
        options.Filters().Add({true, "EConvertError", "", 0, 1, c.handlerKind, 0});
        try {
            throw rtl::EConvertError("filtered");
        } catch (const std::exception& e) {
            EXPECT_EQ(HandOver(e), c.previousRuns);
        }
        options.Filters().Clear();
    }
    EXPECT_EQ(reports(), 0);
}

// Handlers are reached newest registration first, the global handler last;
// each sees what the one before set, and a cleared flag skips the rest of
// the handling.
TEST(Events, ReachedInRegistrationOrderAndTheirChangesCount) {
    std::vector<std::string> order;
    int customDataRequests = 0;
    auto handlersSetting = [&](const char* name, bool clear) {
        faultra::TFaultraLogHandlers handlers;
        handlers.ExceptionNotify = [&order, name, clear](const faultra::TFaultraExceptionRecord&, bool& handle) {
            order.push_back(std::string(name) + (handle ? "+" : "-"));
            if (clear) handle = false;
        };
        handlers.CustomDataRequest = [&customDataRequests](const faultra::TFaultraExceptionRecord&,
                                                           std::vector<std::string>& lines) {
            ++customDataRequests;
            lines.push_back("data");
        };
        return handlers;
    };
    for (const bool secondClears : {false, true}) {
        SCOPED_TRACE(secondClears);
        order.clear();
        customDataRequests = 0;
        const auto first = faultra::RegisterEventHandlers(handlersSetting("first", false));
        const auto second = faultra::RegisterEventHandlers(handlersSetting("second", secondClears));
        faultra::SetGlobalEventHandlers(handlersSetting("global", false));
        try {
            throw rtl::EConvertError("events");
        } catch (const std::exception& e) {
            HandOver(e);
        }
        faultra::UnregisterEventHandlers(second);
        faultra::UnregisterEventHandlers(first);
        faultra::SetGlobalEventHandlers({});
        const std::vector<std::string> expected = secondClears
                                                      ? std::vector<std::string>{"second+", "first-", "global-"}
                                                      : std::vector<std::string>{"second+", "first+", "global+"};
        EXPECT_EQ(order, expected);
        EXPECT_EQ(customDataRequests, secondClears ? 0 : 3);
    }
}

// What the program's handlers supply and what the user says of the error
// go into the report as groups numbered 8 right after the general part:
// "Custom Information" first, names and values trimmed, then "Request".
TEST(Report, CustomDataAndTheUsersRequestFollowTheGeneralPart) {
    faultra::TFaultraModuleOptionsEx& options = *faultra::RuntimeOptions();
    const uint8_t logFlags = options.LogFlags();
    options.SetLogFlags(logFlags | faultra::Bits<uint8_t>({faultra::AskReproduceSteps}));
    options.SetReproduceSteps("Abri a tela de vendas.\r\nCliquei em Fechar.");
    faultra::TFaultraLogHandlers handlers;
    handlers.CustomDataRequest = [](const faultra::TFaultraExceptionRecord&, std::vector<std::string>& lines) {
        lines.push_back(" Loja = Centro ");
        lines.push_back("Caixa=3");
    };
    const auto registration = faultra::RegisterEventHandlers(std::move(handlers));
    // The pieces as the dialogs see them, once the user's request is in.
    faultra::ReportText report;
    faultra::Steps().releaseScreenshot = [&report](faultra::ExceptionBeingHandled& exception) {
        report = *exception.report;
    };
    try {
        throw rtl::EConvertError("with groups");
    } catch (const std::exception& e) {
        HandOver(e);
    }
    faultra::Steps().releaseScreenshot = nullptr;
    faultra::UnregisterEventHandlers(registration);
    options.SetReproduceSteps("");
    options.SetLogFlags(logFlags);

    const std::string groups =
        "\r\n\r\nCustom Information:\r\n-------------------\r\n  8.1 Loja : Centro\r\n  8.2 Caixa: 3\r\n"
        "\r\nRequest:\r\n------------------------------\r\n  8.1 : Abri a tela de vendas.\r\n"
        "        Cliquei em Fechar.\r\n\r\nCall Stack Information:";
    const size_t network = report.fullText.find("\r\nNetwork:\r\n");
    ASSERT_NE(network, std::string::npos);
    EXPECT_EQ(report.fullText.find(groups), report.fullText.find("\r\n\r\nCustom Information:")) << report.fullText;
    EXPECT_NE(report.fullText.find(groups, network), std::string::npos) << report.fullText;
    EXPECT_EQ(report.lastReport, report.fullText);
    EXPECT_EQ(report.generalPart + "\r\nCall Stack Information:",
              report.fullText.substr(0, report.fullText.find("Call Stack Information:") + 23));
}

__attribute__((noinline)) void FaultHere() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

// A fault inside a step ends that step, not the handling: the report as far
// as it was built is stored, marked with the step; without a report the
// minimal one; the end is reached either way. A fault while showing marks
// the report stored before it, in its place; a fault after that leaves the
// stored report alone.
TEST(HandlingFaults, AFaultyStepStillLeavesItsReportInTheLog) {
    using faultra::HandlingStep;
    const struct {
        HandlingStep step;
        bool marked;   // the whole report with the line of the step
        bool minimal;  // only the minimal report
    } cases[] = {
        {HandlingStep::Decide, false, true}, {HandlingStep::Compose, false, true},
        {HandlingStep::Notify, true, false}, {HandlingStep::Complete, true, false},
        {HandlingStep::Save, true, false},   {HandlingStep::Show, true, false},
        {HandlingStep::Send, false, false},
    };
    testsupport::ScratchFolder scratch;
    faultra::TFaultraModuleOptionsEx& options = *faultra::RuntimeOptions();
    const std::string logLocation = options.LogLocation();
    options.SetLogLocation(scratch.file("faults.qxf"));
    for (const auto& c : cases) {
        SCOPED_TRACE(faultra::HandlingStepName(c.step));
        DeleteFileA(scratch.file("faults.qxf").c_str());
        static int ended;
        ended = 0;
        faultra::HandlingFlow flow = faultra::StandardFlow();
        flow[c.step] = [](faultra::ExceptionBeingHandled&) { FaultHere(); };
        flow[HandlingStep::End] = [](faultra::ExceptionBeingHandled& exception) {
            ++ended;
            faultra::StandardFlow()[HandlingStep::End](exception);
        };
        bool previousRuns = false;
        try {
            throw rtl::EConvertError("in a faulty handling");
        } catch (const std::exception&) {
            void* object = rtl::CurrentThrownObject();
            faultra::ExceptionBeingHandled exception(object, faultra::RaiseAddressOf(object), true);
            previousRuns = faultra::Dispatch(exception, flow);
        }
        EXPECT_EQ(ended, 1);
        EXPECT_TRUE(previousRuns) << "the program's own handling shows what the report may not have";
        const std::string log = testsupport::ReadText(scratch.file("faults.qxf"));
        const std::string line = faultra::FailedStepLine(c.step);
        EXPECT_EQ(log.find(line) != std::string::npos, c.marked || c.minimal) << log;
        const size_t callStack = log.find("\r\nCall Stack Information:\r\n");
        EXPECT_NE(callStack, std::string::npos) << log;
        EXPECT_EQ(log.find("\r\nCall Stack Information:\r\n", callStack + 1), std::string::npos) << "one report only\n"
                                                                                                 << log;
        EXPECT_EQ(log.find("\r\nModules Information:") != std::string::npos, !c.minimal) << log;
        if (c.minimal) {
            EXPECT_NE(log.find("  Class  : EConvertError\r\n  Message: in a faulty handling.\r\n"), std::string::npos)
                << log;
            EXPECT_NE(log.find("  Module : capture_runtime_tests.exe\r\n"), std::string::npos) << log;
        }
        if (c.marked) {
            // At the end of the general part, before the call stack.
            EXPECT_LT(log.find(line), log.find("Call Stack Information:"));
            EXPECT_NE(log.find("Network:"), std::string::npos);
            EXPECT_LT(log.find("Network:"), log.find(line));
        }
    }
    options.SetLogLocation(logLocation);
}

}  // namespace
