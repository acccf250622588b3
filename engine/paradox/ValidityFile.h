#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace engine::paradox {

// What the .VAL of a table tells the facts and the link check.
struct ValidityFile {
    uint8_t link = 0;             // equals the table's restructure version when current
    uint16_t validityChecks = 0;  // fields with a validity check
    uint16_t referentialChecks = 0;
};

// Empty when the file is missing or too short to hold its own header.
std::optional<ValidityFile> ReadValidityFile(const std::string& path);

}  // namespace engine::paradox
