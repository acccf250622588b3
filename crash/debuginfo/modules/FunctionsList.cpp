/*
 * Keeps a module's exports sorted by entry point and answers which export holds a given address.
 * Each routine's length is measured the first time an address near it is looked up, and the length
 * is stored in the entry.
 */
#include "crash/debuginfo/modules/FunctionsList.h"

#include <algorithm>

#include "crash/debuginfo/disasm/RoutineLength.h"

namespace faultra {

TFaultraFunctionsList::TFaultraFunctionsList(std::vector<TFaultraFunctionInfo> functions, uint32_t codeEnd)
    : functions_(std::move(functions)), codeEnd_(codeEnd) {
    // The stable sort keeps exports that share an entry point in read order. find then returns the
    // last of them.
    std::stable_sort(
        functions_.begin(), functions_.end(),
        [](const TFaultraFunctionInfo& a, const TFaultraFunctionInfo& b) { return a.EntryPoint < b.EntryPoint; });
}

const TFaultraFunctionInfo* TFaultraFunctionsList::find(uint32_t address) {
    // The first export past the address; the one before it is the nearest at or below it.
    const auto after =
        std::upper_bound(functions_.begin(), functions_.end(), address,
                         [](uint32_t value, const TFaultraFunctionInfo& f) { return value < f.EntryPoint; });
    if (after == functions_.begin()) return nullptr;
    TFaultraFunctionInfo& candidate = *(after - 1);
    if (candidate.CodeSize == 0) {
        // Measuring may not run past the code end. The room is 0 when the entry point lies at or
        // beyond it.
        const uint32_t room = codeEnd_ > candidate.EntryPoint ? codeEnd_ - candidate.EntryPoint : 0;
        const size_t size = RoutineLength(reinterpret_cast<const void*>(uintptr_t{candidate.EntryPoint}), room);
        // A failed measure is stored as one byte, so it is not retried.
        candidate.CodeSize = size ? static_cast<uint32_t>(size) : 1;
    }
    // Example: entry 0x1000 with size 0x20 holds 0x101F but not 0x1020.
    return address - candidate.EntryPoint < candidate.CodeSize ? &candidate : nullptr;
}

}  // namespace faultra
