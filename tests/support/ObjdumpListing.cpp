/*
 * Parses objdump disassembly text into one flat byte buffer plus each instruction's address,
 * length and text. It checks along the way that the addresses are contiguous.
 */
#include "tests/support/ObjdumpListing.h"

#include <sstream>
#include <stdexcept>

namespace testsupport {
namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

}  // namespace

Listing ReadListing(std::istream& in) {
    Listing listing;
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(":\t");
        // Section headers, labels and blank lines have no colon-tab and are skipped.
        if (colon == std::string::npos) continue;
        const auto secondTab = line.find('\t', colon + 2);
        ListedInstruction instruction;
        instruction.address = static_cast<std::uint32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
        if (listing.instructions.empty()) listing.start = instruction.address;
        // Each address must equal start plus the bytes already taken. From 0x401000, after three
        // bytes, the next line must be at 0x401003.
        if (instruction.address != listing.start + listing.code.size())
            throw std::runtime_error("listing not contiguous at " + line);
        std::istringstream bytes(line.substr(colon + 2, secondTab - colon - 2));
        std::string byte;
        while (bytes >> byte) {
            listing.code.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
            ++instruction.size;
        }
        // Without a second tab, the whole rest of the line was bytes, and the instruction gets no
        // text.
        instruction.text = secondTab == std::string::npos ? "" : Trimmed(line.substr(secondTab + 1));
        listing.instructions.push_back(instruction);
    }
    return listing;
}

}  // namespace testsupport
