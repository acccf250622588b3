#include "ObjdumpComparison.h"

#include <set>
#include <sstream>

namespace testsupport {

namespace {

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

bool EndsWithOneOf(const std::string& ours, const std::string& theirs, const char* suffixes) {
    if (ours.size() != theirs.size() + 1 || ours.compare(0, theirs.size(), theirs) != 0) return false;
    return std::string(suffixes).find(ours.back()) != std::string::npos;
}

// The instructions the tables name (the Pentium with MMX, the P6 additions,
// rdrand and rdseed): wherever objdump finds one, we must name it too.
const std::set<std::string> knownInstructions = {
    "aaa", "aad", "aam", "aas", "adc", "add", "and", "arpl", "bound", "bsf", "bsr", "bswap", "bt", "btc", "btr",
    "bts", "call", "cbw", "cdq", "clc", "cld", "cli", "clts", "cmc", "cmova", "cmovae", "cmovb", "cmovbe",
    "cmove", "cmovg", "cmovge", "cmovl", "cmovle", "cmovne", "cmovno", "cmovnp", "cmovns", "cmovo", "cmovp",
    "cmovs", "cmp", "cmps", "cmpsb", "cmpxchg", "cmpxchg8b", "cpuid", "cwd", "cwde", "daa", "das", "dec", "div",
    "emms", "enter", "f2xm1", "fabs", "fadd", "faddp", "fbld", "fbstp", "fchs", "fcmovb", "fcmovbe", "fcmove",
    "fcmovnb", "fcmovnbe", "fcmovne", "fcmovnu", "fcmovu", "fcom", "fcomi", "fcomip", "fcomp", "fcompp", "fcos",
    "fdecstp", "fdiv", "fdivp", "fdivr", "fdivrp", "ffree", "fiadd", "ficom", "ficomp", "fidiv", "fidivr",
    "fild", "fimul", "fincstp", "fist", "fistp", "fisub", "fisubr", "fld", "fld1", "fldcw", "fldenv", "fldl2e",
    "fldl2t", "fldlg2", "fldln2", "fldpi", "fldz", "fmul", "fmulp", "fnclex", "fninit", "fnop", "fnsave",
    "fnstcw", "fnstenv", "fnstsw", "fpatan", "fprem", "fprem1", "fptan", "frndint", "frstor", "fscale", "fsin",
    "fsincos", "fsqrt", "fst", "fstp", "fsub", "fsubp", "fsubr", "fsubrp", "ftst", "fucom", "fucomi", "fucomip",
    "fucomp", "fucompp", "fwait", "fxam", "fxch", "fxtract", "fyl2x", "fyl2xp1", "hlt", "idiv", "imul", "in",
    "inc", "ins", "insb", "int", "int3", "into", "invd", "invlpg", "iret", "ja", "jae", "jb", "jbe", "jcxz",
    "je", "jecxz", "jg", "jge", "jl", "jle", "jmp", "jne", "jno", "jnp", "jns", "jo", "jp", "js", "lahf", "lar",
    "lds", "lea", "leave", "les", "lfs", "lgdt", "lgs", "lidt", "lldt", "lmsw", "lods", "lodsb", "loop",
    "loope", "loopne", "lsl", "lss", "ltr", "mov", "movd", "movq", "movs", "movsb", "movsx", "movzx", "mul",
    "neg", "nop", "not", "or", "out", "outs", "outsb", "packssdw", "packsswb", "packuswb", "paddb", "paddd",
    "paddsb", "paddsw", "paddusb", "paddusw", "paddw", "pand", "pandn", "pcmpeqb", "pcmpeqd", "pcmpeqw",
    "pcmpgtb", "pcmpgtd", "pcmpgtw", "pmaddwd", "pmulhw", "pmullw", "pop", "popa", "popf", "por", "pslld",
    "psllq", "psllw", "psrad", "psraw", "psrld", "psrlq", "psrlw", "psubb", "psubd", "psubsb", "psubsw",
    "psubusb", "psubusw", "psubw", "punpckhbw", "punpckhdq", "punpckhwd", "punpcklbw", "punpckldq", "punpcklwd",
    "push", "pusha", "pushf", "pxor", "rcl", "rcr", "rdmsr", "rdpmc", "rdrand", "rdseed", "rdtsc", "ret",
    "retf", "rol", "ror", "rsm", "sahf", "sar", "sbb", "scas", "scasb", "seta", "setae", "setb", "setbe",
    "sete", "setg", "setge", "setl", "setle", "setne", "setno", "setnp", "setns", "seto", "setp", "sets",
    "sgdt", "shl", "shld", "shr", "shrd", "sidt", "sldt", "smsw", "stc", "std", "sti", "stos", "stosb", "str",
    "sub", "sysenter", "sysexit", "test", "ud2", "verr", "verw", "wbinvd", "wrmsr", "xadd", "xchg", "xlat",
    "xor",
};

}  // namespace

bool IsDataLine(const std::string& text) { return text.rfind("DB ", 0) == 0; }

// Prefixes and escapes that we read as older instructions.
bool LaterInstruction(const std::string& listedText) {
    for (const char* mark : {"xmm", "ymm", "zmm", "bnd"})
        if (listedText.find(mark) != std::string::npos) return true;
    return false;
}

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
    if (tableRegisters.count(bare.substr(0, bare.size() - 1)) && theirs == ours + "d") return true;
    // 66 90: objdump shows "xchg ax,ax", we show the NOP it is.
    return bare == "xchg" && ours == prefixes + "nop";
}

// "8:1234" or "$0008:$1234" as numbers, or nothing when a part is not a number.
std::vector<unsigned long> Address(const std::string& text, const std::string& mark) {
    std::vector<unsigned long> parts;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, ':')) {
        if (part.rfind(mark, 0) == 0) part.erase(0, mark.size());
        if (part.empty() || part.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return {};
        parts.push_back(std::stoul(part, nullptr, 16));
    }
    return parts;
}

// A direct call, jump or loop: where objdump gives the target ("4010b0
// <symbol>", or "0x20" without symbols) we must give the same ("$4010B0").
// Where objdump shows "data16" it ignored the operand size that cuts the
// processor's target to 16 bits, which we apply.
bool SameDirectTarget(const std::string& ours, const std::string& listedText) {
    std::vector<std::string> theirs = Words(listedText);
    const std::string mnemonic = ObjdumpMnemonic(listedText);
    const bool direct = mnemonic == "call" || mnemonic.rfind("j", 0) == 0 || mnemonic.rfind("loop", 0) == 0;
    if (!direct || theirs.size() < 2) return true;
    for (const std::string& word : theirs)
        if (word == "data16") return true;
    if (theirs.back().back() == '>') theirs.pop_back();
    const std::vector<unsigned long> target = Address(theirs.back(), "0x");
    if (target.empty()) return true;  // through a register or memory
    std::string our = ours.substr(ours.rfind(' ') + 1);
    if (our.size() > 3 && our[2] == ':' && our[1] == 's') our.erase(0, 3);  // segment override of a far address
    return Address(our, "$") == target;
}

// objdump joins FWAIT with the floating-point instruction after it, and names
// the pair after the waiting form where there is one.
std::string FwaitDisagreement(const faultra::TDisAsm& disasm, const std::uint8_t* code, std::size_t readable,
                              const ListedInstruction& listed, unsigned waitSize) {
    static const std::set<std::string> waitingForms = {"fstsw", "fstcw", "fstenv", "fsave", "finit", "fclex"};
    const faultra::DisAsmResult rest =
        disasm.Disassemble(code + waitSize, readable - waitSize, listed.address + waitSize);
    const std::string theirs = ObjdumpMnemonic(listed.text);
    const std::string bare = theirs.substr(theirs.rfind(' ') + 1);
    const std::string expected = waitingForms.count(bare) ? "fn" + bare.substr(1) : bare;
    if (waitSize + rest.Size == listed.size && OurMnemonic(rest.Text) == expected) return "";
    return "ours \"fwait\" and \"" + rest.Text + "\": no match";
}

}  // namespace

std::string Disagreement(const faultra::TDisAsm& disasm, const std::uint8_t* code, std::size_t readable,
                         const ListedInstruction& listed, bool compareNames) {
    const faultra::DisAsmResult ours = disasm.Disassemble(code, readable, listed.address);
    if (OurMnemonic(ours.Text).ends_with("fwait") && listed.size > ours.Size)
        return FwaitDisagreement(disasm, code, readable, listed, ours.Size);
    const std::string quoted = "ours \"" + ours.Text + "\": ";
    if (ours.Size != listed.size)
        return quoted + "size " + std::to_string(ours.Size) + " against " + std::to_string(listed.size);
    if (!compareNames) return "";
    // Later instructions come out as data of the right length; the SSE forms
    // of MMX rows carry the MMX names.
    if (IsDataLine(ours.Text)) {
        const std::string theirs = ObjdumpMnemonic(listed.text);
        const bool known = knownInstructions.count(theirs.substr(theirs.rfind(' ') + 1)) != 0;
        return known && !LaterInstruction(listed.text) ? quoted + "left undefined" : "";
    }
    if (!SameInstruction(OurMnemonic(ours.Text), ObjdumpMnemonic(listed.text))) return quoted + "names differ";
    if (!SameDirectTarget(ours.Text, listed.text)) return quoted + "targets differ";
    return "";
}

}  // namespace testsupport
