#pragma once
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace testsupport {

// objdump's Intel-syntax listing (-d or -D with --insn-width=15, so that each
// instruction holds one line), as objdump-code-listing.sh writes it.
struct ListedInstruction {
    std::uint32_t address = 0;
    unsigned size = 0;
    std::string text;  // empty on a line of bytes only
};

struct Listing {
    std::uint32_t start = 0;
    std::vector<std::uint8_t> code;  // every listed byte, in order
    std::vector<ListedInstruction> instructions;
};

// Throws where the listed addresses leave a gap.
Listing ReadListing(std::istream& in);

}  // namespace testsupport
