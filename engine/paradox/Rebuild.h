#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace engine::paradox {

// Full paths (.DB names) of the tables a rebuild writes besides the family.
struct RebuildTargets {
    std::string backup;         // copy of the whole family as it was
    std::string keyViolations;  // records whose key repeats an earlier one's
    std::string problems;       // records with values their types do not allow, or a blank key
    std::string log;            // error table of what the salvage decided; empty: none is written
};

struct RebuildCounts {
    uint64_t kept = 0;
    uint64_t keyViolations = 0;
    uint64_t problems = 0;
};

enum class RebuildOutcome { Done, NotFound, InUse, ReadError, NotRebuildable, BackupFailed, WriteFailed };

// Rebuilds a table from its own header: salvages every readable record,
// writes the table, its .PX and its maintained secondary indexes anew and puts
// them in place together, the family as it was kept as the backup. The side tables and the log
// are written only when they get a row. On any outcome but Done the family is
// as it was and none of them is left. `progress` hears the percentage done.
RebuildOutcome RebuildTable(const std::string& tablePath, const RebuildTargets& targets,
                            const std::function<void(unsigned percent)>& progress, RebuildCounts& counts);

}  // namespace engine::paradox
