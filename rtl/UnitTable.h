#pragma once
#include <cstddef>
#include <functional>

namespace rtl {

// One unit of the program: what it sets up before the program runs and tears
// down afterwards. The program lists its units explicitly, in order.
struct Unit {
    const char* name;
    void (*initialize)();
    void (*finalize)();
};

// Told when the last unit's initialization has returned and right before the
// first finalization runs (the crash runtime keeps its "initializing" and
// "finalizing" states by them).
struct UnitPhaseObserver {
    void (*initializationDone)() = nullptr;
    void (*finalizationStarting)() = nullptr;
};
void SetUnitPhaseObserver(const UnitPhaseObserver& observer);

// Initializes the units in order, runs `body`, then finalizes the initialized
// units in reverse order — also when `body` or a later initialization throws,
// in which case the exception travels on after finalization.
void RunWithUnits(const Unit* units, size_t count, const std::function<void()>& body);

// The two halves of RunWithUnits, for a library whose units live from its
// start-up call to its shut-down call rather than around one body.
// InitializeUnits finalizes the units it did initialize before an exception
// of an initialization travels on.
void InitializeUnits(const Unit* units, size_t count);
void FinalizeUnits(const Unit* units, size_t count);

template <size_t N>
void RunWithUnits(const Unit (&units)[N], const std::function<void()>& body) {
    RunWithUnits(units, N, body);
}

}  // namespace rtl
