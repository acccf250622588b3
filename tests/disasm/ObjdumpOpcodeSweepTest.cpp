#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "ObjdumpComparison.h"
#include "crash/debuginfo/disasm/DisAsm.h"

// Every opcode, alone and after 0F, 66 and 67, with ModRM bytes of every mod
// and reg and both kinds of SIB (fewer forms after the other prefixes and in
// the VEX maps), each in a slot of its own: objdump decodes
// the blob and we compare the first instruction of every slot.
namespace {

using namespace testsupport;
using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t Slot = 32;
// Displacement and immediate bytes: none of them is a prefix.
const std::uint8_t Tail[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x77, 0x01, 0x02, 0x03, 0x04, 0x06, 0x07, 0x08, 0x09, 0x0A};

void AddEveryOpcode(std::vector<Bytes>& candidates, const Bytes& prefix, const std::vector<Bytes>& modrms) {
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
        for (const Bytes& modrm : modrms) {
            Bytes c = prefix;
            c.push_back(static_cast<std::uint8_t>(opcode));
            c.insert(c.end(), modrm.begin(), modrm.end());
            candidates.push_back(c);
        }
    }
}

std::vector<Bytes> Candidates() {
    std::vector<Bytes> everyForm;
    std::vector<Bytes> fewForms;
    for (std::uint8_t reg = 0; reg < 8; ++reg) {
        const std::uint8_t r = static_cast<std::uint8_t>(reg << 3);
        for (std::uint8_t form : {0x00, 0x05, 0x43, 0x86, 0xC0, 0xC7}) everyForm.push_back({std::uint8_t(form | r)});
        everyForm.push_back({std::uint8_t(0x04 | r), 0x88});  // SIB with base and index
        everyForm.push_back({std::uint8_t(0x04 | r), 0x25});  // SIB: 32-bit base, no index
        fewForms.push_back({std::uint8_t(0x11 | r)});
        fewForms.push_back({std::uint8_t(0xC1 | r)});
    }
    std::vector<Bytes> candidates;
    for (const Bytes& prefix : {Bytes{}, Bytes{0x66}, Bytes{0x67}, Bytes{0x0F}, Bytes{0x66, 0x0F}, Bytes{0x67, 0x0F}})
        AddEveryOpcode(candidates, prefix, everyForm);
    for (const Bytes& prefix :
         {Bytes{0xF0}, Bytes{0xF2}, Bytes{0xF3}, Bytes{0x64}, Bytes{0xF3, 0x0F}, Bytes{0xF2, 0x0F}})
        AddEveryOpcode(candidates, prefix, fewForms);
    // VEX in its three opcode maps (0F, 0F 38, 0F 3A), and the two-byte form.
    for (const Bytes& prefix :
         {Bytes{0xC4, 0xE1, 0x79}, Bytes{0xC4, 0xE2, 0x79}, Bytes{0xC4, 0xE3, 0x79}, Bytes{0xC5, 0xF9}})
        AddEveryOpcode(candidates, prefix, fewForms);
    for (unsigned opcode = 0xD8; opcode <= 0xDF; ++opcode)
        for (unsigned modrm = 0xC0; modrm < 0x100; ++modrm)
            candidates.push_back({std::uint8_t(opcode), std::uint8_t(modrm)});
    return candidates;
}

// Each slot: the candidate, tail bytes to 15, then NOPs, so that whatever
// objdump makes of the leftover bytes ends inside the slot.
Bytes Blob(const std::vector<Bytes>& candidates) {
    Bytes blob;
    for (const Bytes& c : candidates) {
        Bytes slot = c;
        for (std::size_t i = 0; slot.size() < 15; ++i) slot.push_back(Tail[i]);
        slot.resize(Slot, 0x90);
        blob.insert(blob.end(), slot.begin(), slot.end());
    }
    return blob;
}

std::string OutputOf(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    char buffer[65536];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    if (pclose(pipe) != 0) throw std::runtime_error("failed: " + command);
    return output;
}

// Encodings that later processors gave a meaning where we keep the Pentium's
// reading (VMX in 0F C7, prefetch and cache hints in the hint NOPs,
// transactions in C6/C7 F8, control register 8 behind LOCK, wbnoinvd behind
// F3): only the size must agree.
bool LaterName(const std::uint8_t* code) {
    static const std::set<unsigned> prefixes = {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67, 0xF0, 0xF2, 0xF3};
    const bool locked = code[0] == 0xF0;
    const bool repeated = code[0] == 0xF2 || code[0] == 0xF3;
    while (prefixes.count(*code)) ++code;
    if (code[0] == 0x0F) {
        const unsigned opcode = code[1];
        return (repeated && opcode == 0x09) || opcode == 0xC7 || (opcode >= 0x18 && opcode <= 0x1F) ||
               (locked && (opcode == 0x20 || opcode == 0x22));
    }
    return (code[0] == 0xC6 || code[0] == 0xC7) && code[1] == 0xF8;
}

Listing ObjdumpListingOf(const Bytes& blob) {
    char path[] = "/tmp/disasm-sweep-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) throw std::runtime_error("no temporary file");
    const bool written = write(fd, blob.data(), blob.size()) == static_cast<ssize_t>(blob.size());
    close(fd);
    const std::string command = std::string(OBJDUMP) + " -D -z --insn-width=15 -M intel -b binary -m i386 " + path;
    std::istringstream text(written ? OutputOf(command) : "");
    unlink(path);
    return ReadListing(text);
}

// Sizes always; names unless a later processor renamed the encoding. A data
// line of ours must not stand where objdump names an instruction we know.
std::string Problem(const faultra::TDisAsm& disasm, const std::uint8_t* code, const ListedInstruction& listed) {
    if (listed.text.find("(bad)") != std::string::npos) return "";
    const bool ourDataLine = IsDataLine(disasm.Disassemble(code, Slot, listed.address).Text);
    const bool compareNames = !LaterInstruction(listed.text) && (ourDataLine || !LaterName(code));
    return Disagreement(disasm, code, Slot, listed, compareNames);
}

TEST(DisAsmAgainstObjdump, EveryOpcodeWithEveryKindOfOperand) {
    const std::vector<Bytes> candidates = Candidates();
    const Bytes blob = Blob(candidates);
    const Listing listing = ObjdumpListingOf(blob);
    ASSERT_EQ(listing.code, blob);
    std::map<std::uint32_t, const ListedInstruction*> byAddress;
    for (const ListedInstruction& listed : listing.instructions) byAddress[listed.address] = &listed;

    const faultra::TDisAsm disasm;
    std::vector<std::string> disagreements;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const auto address = static_cast<std::uint32_t>(i * Slot);
        const auto found = byAddress.find(address);
        if (found == byAddress.end()) {
            disagreements.push_back("objdump did not start an instruction at slot " + std::to_string(i));
            continue;
        }
        const std::string problem = Problem(disasm, blob.data() + address, *found->second);
        if (problem.empty()) continue;
        std::string bytes;
        for (unsigned k = 0; k < found->second->size && k < 15; ++k) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x ", blob[address + k]);
            bytes += hex;
        }
        disagreements.push_back(bytes + " objdump \"" + found->second->text + "\"  " + problem);
    }
    std::string report;
    for (std::size_t i = 0; i < disagreements.size() && i < 60; ++i) report += disagreements[i] + "\n";
    EXPECT_TRUE(disagreements.empty()) << disagreements.size() << " of " << candidates.size() << " disagree:\n"
                                       << report;
}

}  // namespace
