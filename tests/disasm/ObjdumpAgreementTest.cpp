#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "ObjdumpComparison.h"
#include "crash/debuginfo/disasm/DisAsm.h"

// Our decoder against binutils' objdump, instruction by instruction, over the
// code of images we build (most of it the C runtime, libstdc++ and GoogleTest).
namespace {

using namespace testsupport;
void ExpectAgreement(const char* path) {
    std::ifstream in(path);
    ASSERT_TRUE(in) << "no listing " << path;
    const Listing listing = ReadListing(in);
    ASSERT_GT(listing.instructions.size(), 10000u) << "listing " << path << " looks truncated";
    const faultra::TDisAsm disasm;
    std::vector<std::string> disagreements;
    std::size_t compared = 0;
    for (const ListedInstruction& listed : listing.instructions) {
        if (listed.text.find("(bad)") != std::string::npos) continue;
        const std::size_t offset = listed.address - listing.start;
        const std::string problem =
            Disagreement(disasm, listing.code.data() + offset, listing.code.size() - offset, listed);
        ++compared;
        if (!problem.empty()) {
            char address[16];
            std::snprintf(address, sizeof address, "%08X", listed.address);
            disagreements.push_back(std::string(address) + "  objdump \"" + listed.text + "\"  " + problem);
        }
    }
    std::string report;
    for (std::size_t i = 0; i < std::min<std::size_t>(disagreements.size(), 40); ++i) report += disagreements[i] + "\n";
    EXPECT_TRUE(disagreements.empty()) << disagreements.size() << " of " << compared << " instructions disagree:\n"
                                       << report;
}

TEST(DisAsmAgainstObjdump, EveryInstructionOfMendora) { ExpectAgreement(MENDORA_LISTING); }

TEST(DisAsmAgainstObjdump, EveryInstructionOfThisTestProgram) { ExpectAgreement(OWN_LISTING); }

}  // namespace
