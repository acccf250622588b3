/*
 * Reads objdump's listing into one contiguous byte buffer with an entry per instruction, brings
 * both disassemblers' text to one spelling of prefixes and mnemonic, and judges TDisAsm against
 * each listed instruction. Disagreement decodes at the listed address and checks the size first.
 * If asked, it then checks names through SameInstruction, which accepts the known naming
 * differences. An FWAIT that objdump folded into the next instruction goes to FwaitDisagreement
 * instead, which decodes the rest separately.
 */
#include "ObjdumpListing.h"

#include <set>
#include <sstream>
#include <stdexcept>

namespace {

// A line of only blanks gives an empty string instead of a substr running past its end.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// True when ours is theirs plus exactly one character from suffixes: with "bwd", theirs "rep movs"
// matches ours "rep movsd" but not "rep movsq".
bool EndsWithOneOf(const std::string& ours, const std::string& theirs, const char* suffixes) {
    if (ours.size() != theirs.size() + 1 || ours.compare(0, theirs.size(), theirs) != 0) return false;
    return std::string(suffixes).find(ours.back()) != std::string::npos;
}

}  // namespace

// Only lines with a colon and then a tab are instructions, so headers and blank lines are skipped.
// Each address must continue the bytes read so far or the read throws, so an instruction's bytes
// always sit at its address minus start in code. For "10:\t66 90\txchg ax,ax" the entry gets
// address 0x10, size 2 and text "xchg ax,ax".
Listing ReadListing(std::istream& in) {
    Listing listing;
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(":\t");
        if (colon == std::string::npos) continue;
        const auto secondTab = line.find('\t', colon + 2);
        ListedInstruction instruction;
        instruction.address = static_cast<std::uint32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
        if (listing.instructions.empty()) listing.start = instruction.address;
        if (instruction.address != listing.start + listing.code.size())
            throw std::runtime_error("listing not contiguous at " + line);
        std::istringstream bytes(line.substr(colon + 2, secondTab - colon - 2));
        std::string byte;
        while (bytes >> byte) {
            listing.code.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
            ++instruction.size;
        }
        // A line with no second tab has bytes but no text, so its text stays empty.
        instruction.text = secondTab == std::string::npos ? "" : Trimmed(line.substr(secondTab + 1));
        listing.instructions.push_back(instruction);
    }
    return listing;
}

// "repz ret" gives "rep ret" and "jne,pt" gives "jne". Text without a mnemonic returns only the
// prefixes, each followed by a space.
std::string ObjdumpMnemonic(const std::string& text) {
    static const std::set<std::string> ignored = {"data16", "addr16", "cs", "ds", "es", "ss", "fs", "gs", "notrack"};
    std::string prefixes;
    for (std::string word : Words(text)) {
        if (ignored.count(word)) continue;
        if (word == "repz" || word == "repe" || word == "xrelease") word = "rep";
        if (word == "repnz" || word == "xacquire") word = "repne";
        if (word == "rep" || word == "repne" || word == "lock") {
            prefixes += word + " ";
            continue;
        }
        return prefixes + word.substr(0, word.find(','));  // drops branch hints ",pt"
    }
    return prefixes;
}

// Our text already spells its prefixes rep, repne and lock, so nothing is renamed.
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

namespace {

// The systematic naming differences we accept.
bool SameInstruction(const std::string& ours, const std::string& theirs) {
    if (ours == theirs) return true;
    // objdump marks a 16-bit operand size on the mnemonic.
    if (theirs.back() == 'w' && ours == theirs.substr(0, theirs.size() - 1)) return true;
    // bare is the text after the last space. With no space, rfind gives npos, and npos + 1 is 0,
    // so bare is the whole text.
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
    static const std::set<std::string> tableRegisters = {"sgdt", "sidt", "lgdt", "lidt"};
    // Theirs "sgdtd" matches ours "sgdt".
    if (tableRegisters.count(bare.substr(0, bare.size() - 1)) && theirs == ours + "d") return true;
    // 66 90: objdump shows "xchg ax,ax", we show the NOP it is.
    return bare == "xchg" && ours == prefixes + "nop";
}

// objdump joins FWAIT with the floating-point instruction after it, and names
// the pair after the waiting form where there is one.
std::string FwaitDisagreement(const faultra::TDisAsm& disasm, const std::uint8_t* code, std::size_t readable,
                              const ListedInstruction& listed, unsigned waitSize) {
    static const std::set<std::string> waitingForms = {"fstsw", "fstcw", "fstenv", "fsave", "finit", "fclex"};
    const faultra::TDisAsmResult rest =
        disasm.Disassemble(code + waitSize, readable - waitSize, listed.address + waitSize);
    const std::string theirs = ObjdumpMnemonic(listed.text);
    const std::string bare = theirs.substr(theirs.rfind(' ') + 1);
    // Objdump's "fstsw" must be our "fnstsw"; other mnemonics must match as they stand. The two
    // sizes must also add up to objdump's one.
    const std::string expected = waitingForms.count(bare) ? "fn" + bare.substr(1) : bare;
    if (waitSize + rest.Size == listed.size && OurMnemonic(rest.Text) == expected) return "";
    return "ours \"fwait\" and \"" + rest.Text + "\": no match";
}

}  // namespace

std::string Disagreement(const faultra::TDisAsm& disasm, const std::uint8_t* code, std::size_t readable,
                         const ListedInstruction& listed, bool compareNames) {
    const faultra::TDisAsmResult ours = disasm.Disassemble(code, readable, listed.address);
    // An FWAIT shorter than objdump's instruction means objdump joined it with what follows. The
    // ends_with test also catches a prefixed fwait.
    if (OurMnemonic(ours.Text).ends_with("fwait") && listed.size > ours.Size)
        return FwaitDisagreement(disasm, code, readable, listed, ours.Size);
    const std::string quoted = "ours \"" + ours.Text + "\": ";
    if (ours.Size != listed.size)
        return quoted + "size " + std::to_string(ours.Size) + " against " + std::to_string(listed.size);
    if (compareNames && !SameInstruction(OurMnemonic(ours.Text), ObjdumpMnemonic(listed.text)))
        return quoted + "names differ";
    return "";
}
