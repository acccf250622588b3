#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/paradox/Finding.h"

namespace engine::paradox {

enum class Phase : uint8_t { Header = 0, Indexes = 1, Data = 2 };

// Told the percentage of each phase as it rises to 100; phases come in order.
using ProgressSink = std::function<void(Phase, unsigned percent)>;

enum class VerifyOutcome { Done, NotFound, InUse, ReadError };

// Verifies a table family without writing to it. When the outcome is Done the
// findings hold the level and the problems; otherwise the table was not read.
VerifyOutcome VerifyTable(const std::string& tablePath, const ProgressSink& progress, Findings& findings);

}  // namespace engine::paradox
