/*
 * Records one finding: the highest level and the total count every finding, but only the first 500
 * are kept.
 */
#include "engine/paradox/Finding.h"

#include <algorithm>

namespace engine::paradox {

void Findings::add(int level, std::string check, uint32_t block, uint32_t record, std::string text) {
    level_ = std::max(level_, level);
    ++total_;
    if (kept_.size() < kMaxKept)
        kept_.push_back({level, std::move(check), block, record, std::move(text)});
}

}  // namespace engine::paradox
