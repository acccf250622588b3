/*
 * Initializes the listed units in order and finalizes them in reverse, telling the phase observer
 * when initialization is done and before finalization starts.
 */
#include "rtl/UnitTable.h"

namespace rtl {
namespace {
UnitPhaseObserver phaseObserver;
}

void SetUnitPhaseObserver(const UnitPhaseObserver& observer) { phaseObserver = observer; }

void InitializeUnits(const Unit* units, size_t count) {
    // Counts the units initialized so far; a throw from the third of five finalizes the second,
    // then the first.
    size_t initialized = 0;
    try {
        for (; initialized < count; ++initialized) {
            if (units[initialized].initialize) units[initialized].initialize();
        }
    } catch (...) {
        FinalizeUnits(units, initialized);
        throw;
    }
    if (phaseObserver.initializationDone) phaseObserver.initializationDone();
}

void FinalizeUnits(const Unit* units, size_t count) {
    // Called even when count is 0, as when the first initialization throws.
    if (phaseObserver.finalizationStarting) phaseObserver.finalizationStarting();
    while (count > 0) {
        const Unit& unit = units[--count];
        if (unit.finalize) unit.finalize();
    }
}

void RunWithUnits(const Unit* units, size_t count, const std::function<void()>& body) {
    InitializeUnits(units, count);
    try {
        body();
    } catch (...) {
        FinalizeUnits(units, count);
        throw;
    }
    FinalizeUnits(units, count);
}

}  // namespace rtl
