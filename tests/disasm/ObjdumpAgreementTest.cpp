#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "crash/debuginfo/disasm/DisAsm.h"

// Our decoder against binutils' objdump, instruction by instruction, over the
// code of images we build (most of it the C runtime, libstdc++ and GoogleTest).
namespace {

struct ListedInstruction {
    std::uint32_t address;
    unsigned size;
    std::string text;  // objdump's, Intel syntax
};

struct Listing {
    std::uint32_t start = 0;
    std::vector<std::uint8_t> code;
    std::vector<ListedInstruction> instructions;
};

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

Listing ReadListing(const char* path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(std::string("no listing ") + path);
    Listing listing;
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(":\t");
        if (colon == std::string::npos) continue;
        const auto secondTab = line.find('\t', colon + 2);
        ListedInstruction instruction{};
        instruction.address = static_cast<std::uint32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
        std::istringstream bytes(line.substr(colon + 2, secondTab - colon - 2));
        std::string byte;
        if (listing.instructions.empty()) listing.start = instruction.address;
        if (instruction.address != listing.start + listing.code.size())
            throw std::runtime_error("listing not contiguous at " + line);
        while (bytes >> byte) {
            listing.code.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
            ++instruction.size;
        }
        instruction.text = secondTab == std::string::npos ? "" : Trimmed(line.substr(secondTab + 1));
        listing.instructions.push_back(instruction);
    }
    return listing;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// Repeat and lock prefixes, then the mnemonic, in one spelling for both.
std::string ObjdumpMnemonic(const std::string& text) {
    static const std::set<std::string> ignored = {"data16", "addr16", "cs", "ds", "es", "ss", "fs", "gs"};
    std::string prefixes;
    for (std::string word : Words(text)) {
        if (ignored.count(word)) continue;
        if (word == "repz" || word == "repe") word = "rep";
        if (word == "repnz") word = "repne";
        if (word == "rep" || word == "repne" || word == "lock") {
            prefixes += word + " ";
            continue;
        }
        return prefixes + word.substr(0, word.find(','));  // drops branch hints ",pt"
    }
    return prefixes;
}

std::string OurMnemonic(const std::string& text) {
    std::string prefixes;
    for (const std::string& word : Words(text)) {
        if (word == "rep" || word == "repne" || word == "lock") {
            prefixes += word + " ";
            continue;
        }
        return prefixes + word;
    }
    return prefixes;
}

bool EndsWithOneOf(const std::string& ours, const std::string& theirs, const char* suffixes) {
    if (ours.size() != theirs.size() + 1 || ours.compare(0, theirs.size(), theirs) != 0) return false;
    return std::string(suffixes).find(ours.back()) != std::string::npos;
}

// The systematic naming differences we accept.
bool SameInstruction(const std::string& ours, const std::string& theirs) {
    if (ours == theirs) return true;
    const std::string bare = theirs.substr(theirs.rfind(' ') + 1);
    const std::string prefixes = theirs.substr(0, theirs.size() - bare.size());
    // objdump names the operand size in the operands, we in the mnemonic.
    static const std::set<std::string> strings = {"movs", "cmps", "stos", "lods", "scas", "ins", "outs"};
    if (strings.count(bare) && EndsWithOneOf(ours, theirs, "bwd")) return true;
    static const std::set<std::string> stackAndFlags = {"pusha", "popa", "pushf", "popf", "iret"};
    if (stackAndFlags.count(bare) && EndsWithOneOf(ours, theirs, "wd")) return true;
    // Later processors' names for prefixed older instructions.
    if (prefixes.empty() && ((bare == "pause" && ours == "rep nop") || (bare == "tzcnt" && ours == "rep bsf") ||
                             (bare == "lzcnt" && ours == "rep bsr")))
        return true;
    // 66 90: objdump shows "xchg ax,ax", we show the NOP it is.
    return bare == "xchg" && ours == prefixes + "nop";
}

// objdump joins FWAIT with the no-wait control instruction after it.
bool IsWaitingForm(const std::string& theirs) {
    static const std::set<std::string> forms = {"fstsw", "fstcw", "fstenv", "fsave", "finit", "fclex"};
    return forms.count(theirs) != 0;
}

void ExpectAgreement(const char* path) {
    const Listing listing = ReadListing(path);
    ASSERT_GT(listing.instructions.size(), 10000u) << "listing " << path << " looks truncated";
    const faultra::TDisAsm disasm;
    std::vector<std::string> disagreements;
    std::size_t compared = 0;
    for (const ListedInstruction& listed : listing.instructions) {
        if (listed.text.find("(bad)") != std::string::npos) continue;
        const std::size_t offset = listed.address - listing.start;
        const std::uint8_t* code = listing.code.data() + offset;
        const std::size_t readable = listing.code.size() - offset;
        const faultra::TDisAsmResult ours = disasm.Disassemble(code, readable, listed.address);
        const std::string theirs = ObjdumpMnemonic(listed.text);
        std::string problem;
        if (code[0] == 0x9B && IsWaitingForm(theirs)) {
            const faultra::TDisAsmResult rest = disasm.Disassemble(code + 1, readable - 1, listed.address + 1);
            if (ours.Text != "fwait" || ours.Size + rest.Size != listed.size ||
                OurMnemonic(rest.Text) != "fn" + theirs.substr(1))
                problem = "fwait + " + rest.Text;
        } else if (ours.Size != listed.size) {
            problem = "size " + std::to_string(ours.Size) + " against " + std::to_string(listed.size);
        } else if (!SameInstruction(OurMnemonic(ours.Text), theirs)) {
            problem = "names differ";
        }
        ++compared;
        if (!problem.empty()) {
            char address[16];
            std::snprintf(address, sizeof address, "%08X", listed.address);
            disagreements.push_back(std::string(address) + "  objdump \"" + listed.text + "\"  ours \"" + ours.Text +
                                    "\"  " + problem);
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
