#include "rtl/UnitTable.h"

namespace rtl {
namespace {
UnitPhaseObserver phaseObserver;
}

void SetUnitPhaseObserver(const UnitPhaseObserver& observer) { phaseObserver = observer; }

void RunWithUnits(const Unit* units, size_t count, const std::function<void()>& body) {
    size_t initialized = 0;
    auto finalizeAll = [&] {
        if (phaseObserver.finalizationStarting) phaseObserver.finalizationStarting();
        while (initialized > 0) {
            const Unit& unit = units[--initialized];
            if (unit.finalize) unit.finalize();
        }
    };
    try {
        for (; initialized < count; ++initialized) {
            if (units[initialized].initialize) units[initialized].initialize();
        }
        if (phaseObserver.initializationDone) phaseObserver.initializationDone();
        body();
    } catch (...) {
        finalizeAll();
        throw;
    }
    finalizeAll();
}

}  // namespace rtl
