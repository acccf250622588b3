#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace faultra {

// One line-table row: from `offset` on, the code belongs to `line`; a
// non-empty `routine` ("Class.Method" or a plain name) starts there.
struct LineRow {
    uint32_t offset;
    uint32_t line;
    std::string routine;
};

// One unit (source file): a contiguous code range and its rows in
// ascending offset order, the first at `start`.
struct LineUnit {
    std::string name;
    uint32_t start;
    uint32_t size;
    std::vector<LineRow> rows;
};

// The table in the current format (names enciphered with `password`).
std::string WriteLineTable(const std::vector<LineUnit>& units, const std::string& password);

}  // namespace faultra
