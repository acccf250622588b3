#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::paradox {

// Error levels of a verification, from harmless to hopeless.
enum Level : int {
    kLevelNone = 0,
    kLevelDerived = 1,     // counters, flags, links, indexes, values: a rebuild mends them
    kLevelIncomplete = 2,  // the walk could not finish: cycles, bad pointers, missing bytes
    kLevelDescription = 3, // the table's own description is not trustworthy: rebuild by hand
    kLevelHopeless = 4,    // nothing to rebuild from
};

// One problem found: which check, where (block and record number, 0 = not
// tied to one), and what.
struct Finding {
    int level;
    std::string check;
    uint32_t block;
    uint32_t record;
    std::string text;
};

// Collects findings with a ceiling, so that a table with a problem in every
// record costs bounded memory; the level still counts every problem.
class Findings {
public:
    static constexpr size_t kMaxKept = 500;

    void add(int level, std::string check, uint32_t block, uint32_t record, std::string text);
    int level() const { return level_; }
    const std::vector<Finding>& kept() const { return kept_; }
    size_t total() const { return total_; }

private:
    std::vector<Finding> kept_;
    size_t total_ = 0;
    int level_ = kLevelNone;
};

}  // namespace engine::paradox
