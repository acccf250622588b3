/*
 * Builds each candidate reader in full and asks whether it found data. A reader without data is
 * destroyed at once, so at most one reader outlives the call, and null means none of the three
 * found anything.
 */
#include "OpenForeignSource.h"

#include "DebugInfoJedy.h"
#include "DebugInfoMap.h"
#include "DebugInfoTD32.h"

namespace faultra {

namespace {
template <typename Source>
std::unique_ptr<TQXDebugInfoSource> WithData(const ForeignModule& module) {
    auto source = std::make_unique<Source>(module);
    if (!source->HasData()) return nullptr;
    return source;
}
}  // namespace

std::unique_ptr<TQXDebugInfoSource> OpenForeignSource(const ForeignModule& module) {
    if (auto source = WithData<TQXDebugInfoMap>(module)) return source;
    if (auto source = WithData<TQXDebugInfoTD32>(module)) return source;
    return WithData<TQXDebugInfoJedy>(module);
}

}  // namespace faultra
