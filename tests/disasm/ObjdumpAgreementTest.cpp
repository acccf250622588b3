/*
 * Compares both decoders against objdump listings of built images. For each listed instruction,
 * the text decoder runs at its offset in the listing's code, and Disagreement reports any size,
 * name or target mismatch. The length decoder must reproduce each listed size. Mismatches are
 * collected and reported only after the whole listing has been walked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "ObjdumpComparison.h"
#include "crash/debuginfo/disasm/DisAsm.h"
#include "crash/debuginfo/disasm/InstructionLength.h"

// Our decoder against binutils' objdump, instruction by instruction, over the
// code of images we build (most of it the C runtime, libstdc++ and GoogleTest).
namespace {

using namespace testsupport;
void ExpectAgreement(const char* path) {
    std::ifstream in(path);
    ASSERT_TRUE(in) << "no listing " << path;
    const Listing listing = ReadListing(in);
    // Fewer than 10000 instructions counts as a broken listing, so an empty or partial file cannot
    // pass without comparing anything.
    ASSERT_GT(listing.instructions.size(), 10000u) << "listing " << path << " looks truncated";
    const faultra::TDisAsm disasm;
    std::vector<std::string> disagreements;
    std::size_t compared = 0;
    for (const ListedInstruction& listed : listing.instructions) {
        // Skipped before counting, so these bytes count neither as compared nor as disagreeing.
        if (listed.text.find("(bad)") != std::string::npos) continue;
        // The listed address becomes an offset into code from listing.start; the readable length
        // ends at the end of the code, so only listed bytes are decoded.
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
    // Only the first 40 disagreements go into the message; the count in front of them covers all
    // of them.
    for (std::size_t i = 0; i < std::min<std::size_t>(disagreements.size(), 40); ++i) report += disagreements[i] + "\n";
    EXPECT_TRUE(disagreements.empty()) << disagreements.size() << " of " << compared << " instructions disagree:\n"
                                       << report;
}

TEST(DisAsmAgainstObjdump, EveryInstructionOfMendora) { ExpectAgreement(MENDORA_LISTING); }

TEST(DisAsmAgainstObjdump, EveryInstructionOfThisTestProgram) { ExpectAgreement(OWN_LISTING); }

// The hooks' length decoder against objdump's instruction sizes.
TEST(InstructionLength, AgreesWithObjdumpOnEveryInstructionOfMendora) {
    std::ifstream in(MENDORA_LISTING);
    ASSERT_TRUE(in.good());
    const Listing listing = ReadListing(in);
    size_t compared = 0;
    std::vector<std::string> disagreements;
    for (const ListedInstruction& listed : listing.instructions) {
        // Bytes objdump could not decode are not compared.
        if (listed.text.empty() || listed.text.find("(bad)") != std::string::npos || listed.text.rfind(".byte", 0) == 0)
            continue;
        const size_t offset = listed.address - listing.start;
        faultra::InstructionShape shape;
        const bool decoded = faultra::DecodeInstructionShape(&listing.code[offset], listing.code.size() - offset, shape);
        ++compared;
        if (!decoded || shape.length != listed.size) {
            // Only the first 20 mismatches are kept and reported; later ones are dropped, though
            // any mismatch still produces at least one failure.
            if (disagreements.size() < 20)
                disagreements.push_back(listed.text + " at " + std::to_string(listed.address) + "  -> ours " +
                                        (decoded ? std::to_string(shape.length) : "none"));
        }
    }
    EXPECT_GT(compared, 10000u);
    for (const std::string& d : disagreements) ADD_FAILURE() << d;
}

}  // namespace
