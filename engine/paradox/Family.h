#pragma once
#include <string>
#include <vector>

namespace engine::paradox {

// The files that belong to one table, found by name beside its .DB file
// (names compared without regard to case, as Windows does).
struct Family {
    struct Secondary {
        std::string x;  // .Xnn or .XGn: the index records
        std::string y;  // .Ynn or .YGn: the index of the index; empty when missing
    };
    std::string table;
    std::string primaryIndex;  // .PX, empty when missing
    std::vector<Secondary> secondaries;
    std::string validity;  // .VAL
    std::string blobs;     // .MB

    // Every file found, the table first.
    std::vector<std::string> files() const;
};

Family FindFamily(const std::string& tablePath);

// Case-insensitive comparison of ASCII names.
bool SameName(const std::string& a, const std::string& b);

}  // namespace engine::paradox
