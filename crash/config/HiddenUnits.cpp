#include "crash/config/HiddenUnits.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace faultra {
namespace {

// Generated at configure time from the runtime's folder, sorted.
constexpr std::string_view RuntimeUnits[] = {
#include "HiddenUnits.inc"
};

}  // namespace

bool IsHiddenUnit(const std::string& unitFile) {
    return std::binary_search(std::begin(RuntimeUnits), std::end(RuntimeUnits), std::string_view(unitFile));
}

}  // namespace faultra
