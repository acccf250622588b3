// Benchmark, not a test: the cost of a C++ throw while the crash runtime
// watches every raise, against the same throw through the library's own
// raise procedures, in the same run. Prints both times and their ratios for
// a throw caught one frame up and one caught ten frames up; exits 1 when the
// near ratio is above the goal (1.3).
//   bash scripts/bench-raise.sh            (under Wine; raise-bench [throws per round])
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "crash/capture/StartUpFacts.h"
#include "crash/capture/lifecycle/RuntimeLifecycle.h"
#include "crash/hook/HookingLayer.h"
#include "rtl/Exceptions.h"
#include "rtl/ProcessorExceptions.h"
#include "rtl/RaiseHooks.h"
#include "rtl/UnitTable.h"

namespace {

constexpr double kNearGoal = 1.3;
constexpr int kRounds = 200;  // short rounds, the best counts: other work on the machine only slows rounds down

__attribute__((noinline)) void Raise() { throw rtl::EConvertError("benchmark"); }

int Through(int frames);
int (*volatile through)(int) = Through;  // called through a pointer: every frame stays on the stack
int Through(int frames) {
    if (frames == 0) Raise();
    return through(frames - 1) + 1;
}

__attribute__((noinline)) void CaughtOneUp() {
    try {
        Raise();
    } catch (const rtl::EConvertError&) {
    }
}

__attribute__((noinline)) void CaughtTenUp() {
    try {
        through(9);
    } catch (const rtl::EConvertError&) {
    }
}

// The library's raise procedures: as the library has them, and with the
// runtime's capture points in them.
struct RaiseProcedures {
    rtl::RaiseProcedure raise;
    rtl::ReRaiseProcedure reRaise;
    rtl::EndCatchProcedure endCatch;

    static RaiseProcedures Current() { return {rtl::RaiseProc, rtl::ReRaiseProc, rtl::EndCatchProc}; }
    void use() const {
        rtl::RaiseProc = raise;
        rtl::ReRaiseProc = reRaise;
        rtl::EndCatchProc = endCatch;
    }
};

struct Times {
    double plain = 1e30;
    double watched = 1e30;
};

double MicrosecondsPerThrow(void (*throwOnce)(), int throws) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < throws; ++i) throwOnce();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e6 / throws;
}

// Rounds without and with the runtime alternate, so that other work on the
// machine weighs on both alike; the best round of each counts.
Times Measure(void (*throwOnce)(), int throws, const RaiseProcedures& plain, const RaiseProcedures& watched) {
    Times times;
    for (int round = 0; round < kRounds; ++round) {
        plain.use();
        times.plain = std::min(times.plain, MicrosecondsPerThrow(throwOnce, throws));
        watched.use();
        times.watched = std::min(times.watched, MicrosecondsPerThrow(throwOnce, throws));
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    const int throws = argc > 1 ? std::atoi(argv[1]) : 200;
    const RaiseProcedures plain = RaiseProcedures::Current();
    Times nearTimes, farTimes;
    bool active = false;
    const rtl::Unit units[] = {rtl::kProcessorExceptionsUnit, faultra::kHookUnit, faultra::kCoreUnit,
                               faultra::kRuntimeUnit};
    rtl::RunWithUnits(units, [&] {
        active = faultra::RuntimeActive();
        const RaiseProcedures watched = RaiseProcedures::Current();
        nearTimes = Measure(CaughtOneUp, throws, plain, watched);
        farTimes = Measure(CaughtTenUp, throws, plain, watched);
        watched.use();
    });
    if (!active) {
        std::printf("the runtime did not start: no module data?\n");
        return 2;
    }
    const double nearRatio = nearTimes.watched / nearTimes.plain;
    std::printf("throw caught 1 frame up:   %.2f us without the runtime, %.2f us with it, ratio %.2f (goal %.1f)\n",
                nearTimes.plain, nearTimes.watched, nearRatio, kNearGoal);
    std::printf("throw caught 10 frames up: %.2f us without the runtime, %.2f us with it, ratio %.2f\n", farTimes.plain,
                farTimes.watched, farTimes.watched / farTimes.plain);
    return nearRatio <= kNearGoal ? 0 : 1;
}
