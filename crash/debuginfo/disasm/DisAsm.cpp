/*
 * Disassembles one x86 instruction into text by expanding opcode templates. Decoder reads bytes
 * one at a time and starts with the one-byte template of the first byte. It expands markers in
 * place: '#' plus three characters becomes an operand, '@' plus two a directive that may read
 * bytes or substitute another template, and '^' plus a count byte skips text already produced. A
 * second pass resolves '%' escapes into pointer-size keywords or turns the whole line into a DB
 * data line. The owner's callbacks may rename immediates, targets, addresses and offsets, and
 * running past the readable bytes turns the instruction into data.
 */
#include "crash/debuginfo/disasm/DisAsm.h"

#include <algorithm>
#include <cstdio>

#include "crash/debuginfo/disasm/InstructionLength.h"
#include "crash/debuginfo/disasm/OpcodeTemplates.h"

namespace faultra {

namespace {

namespace tables = opcode_templates;

// x86 instructions are at most 15 bytes long, so bytes beyond that are never read.
constexpr unsigned MaxInstructionLength = 15;

std::string Hex(std::uint32_t value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*lX", digits, static_cast<unsigned long>(value));
    return buffer;
}

// Text from a name callback: shielded from both expansion passes.
std::string Shielded(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        // Doubling '%' keeps callback text from being taken as an escape by ResolveEscapes.
        escaped += c;
        if (c == '%') escaped += '%';
    }
    std::string shielded;
    // The '^' count is one byte, so text is cut into runs of at most 255: 300 bytes become '^'
    // with count 255 and 255 bytes, then '^' with count 45 and 45 bytes.
    for (std::size_t start = 0; start < escaped.size(); start += 255) {
        const std::size_t count = std::min<std::size_t>(255, escaped.size() - start);
        shielded += '^';
        shielded += static_cast<char>(count);
        shielded.append(escaped, start, count);
    }
    return shielded;
}

std::string Register(unsigned number, unsigned size) {
    static const char* const bytes[] = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};
    static const char* const words[] = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"};
    // Only the low three bits choose the register, so a whole ModRM byte can be passed: 0xC3 gives
    // "bl", "bx" or "ebx". Any size other than 1 or 2 gets the "e" form.
    number &= 7;
    if (size == 1) return bytes[number];
    if (size == 2) return words[number];
    return std::string("e") + words[number];
}

std::string PointerSize(unsigned size) {
    switch (size) {
        case 2: return "word ptr ";
        case 4: return "dword ptr ";
        // Size 6, set by 's' or by 'p' with 32-bit addresses, prints no keyword; unlisted sizes
        // fall back to "byte ptr ".
        case 6: return "";
        case 8: return "qword ptr ";
        case 10: return "tbyte ptr ";
        default: return "byte ptr ";
    }
}

class Decoder {
public:
    Decoder(const TDisAsm& owner, const std::uint8_t* code, std::size_t readable, std::uint32_t address)
        : owner_(owner), code_(code), readable_(std::min<std::size_t>(readable, MaxInstructionLength)) {
        state_.Address = address;
    }

    DisAsmResult Run() {
        // With no readable bytes the result is a default one and nothing is read.
        if (readable_ == 0) return {};
        std::string text = tables::OneByte[Next()];
        Expand(text);
        // A cut instruction is printed only as data of the bytes read so far, and its escapes are
        // not resolved.
        std::string finished = cut_ ? DataLine() : ResolveEscapes(text);
        while (!finished.empty() && finished.back() == ' ') finished.pop_back();
        return {finished, state_.BytesRead};
    }

private:
    // Past the readable bytes the decoder stops; the instruction becomes data.
    std::uint8_t Next() {
        // Past the end Next returns 0 without advancing; cut_ stops Expand at its next step.
        if (state_.BytesRead >= readable_) {
            cut_ = true;
            return 0;
        }
        return code_[state_.BytesRead++];
    }

    std::uint32_t Value(unsigned size) {
        std::uint32_t value = 0;
        // Bytes are combined little-endian: 34 12 with size 2 gives 0x1234.
        for (unsigned i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(Next()) << (8 * i);
        return value;
    }

    // This is the address of the next unread byte, so a call after Value gives the end of the
    // operand just read.
    std::uint32_t Here() const { return state_.Address + state_.BytesRead; }

    unsigned ModRM() {
        // The ModRM byte is read once and cached, a negative value meaning unread. Reg, operands
        // and directives share it, and its position is kept for the length decoder.
        if (state_.ModRM < 0) {
            modrmAt_ = state_.BytesRead;
            state_.ModRM = Next();
        }
        return static_cast<unsigned>(state_.ModRM);
    }
    unsigned Reg() { return (ModRM() >> 3) & 7; }

    unsigned Sib() {
        if (state_.Sib < 0) state_.Sib = Next();
        return static_cast<unsigned>(state_.Sib);
    }

    void Expand(std::string& text) {
        std::size_t at = 0;
        while (at < text.size() && !cut_) {
            const char c = text[at];
            // "#xyz" is an operand of kind x, size y and namer z. Scanning restarts at the start
            // of the replacement, so markers a replacement brings in are expanded too.
            if (c == '#' && at + 3 < text.size()) {
                text.replace(at, 4, Operand(text[at + 1], text[at + 2], text[at + 3]));
            } else if (c == '@' && at + 2 < text.size()) {
                text.replace(at, 3, Directive(text[at + 1], text[at + 2]));
            } else if (c == '^' && at + 1 < text.size()) {
                const std::size_t skip = static_cast<unsigned char>(text[at + 1]);
                text.erase(at, 2);
                at += skip;
            } else {
                ++at;
            }
        }
    }

    std::string Directive(char c, char d) {
        switch (c) {
            case 'c': {
                if (d == '2') return TwoByteTemplate(Next());
                const int opcode = d - 'a';
                if (opcode < 0 || opcode >= tables::FloatOpcodes) return "";
                const unsigned modrm = ModRM();
                // Memory forms index the float table by the reg field. ModRM values from 0xC0 up
                // index from FloatMemoryForms on, so 0xC1 takes entry FloatMemoryForms + 1.
                return tables::Float[opcode][modrm >= 0xC0 ? tables::FloatMemoryForms + modrm - 0xC0 : Reg()];
            }
            // With 32-bit operand size (for '@e') or address size (for '@a') the letter gets an
            // "e" in front: d = 'c' gives "ec", otherwise "c".
            case 'e': return state_.OperandSize == 4 ? std::string("e") + d : std::string(1, d);
            case 'a': return state_.AddressSize == 4 ? std::string("e") + d : std::string(1, d);
            case 'g': {
                const int group = d - 'a';
                if (group < 0 || group >= tables::GroupCount) return "";
                return tables::Groups[group][Reg()];
            }
            case 'h': {
                const int tail = d - '1';
                if (tail < 0 || tail >= tables::GroupTailCount) return "";
                return tables::GroupTails[tail][Reg()];
            }
            case 'm': state_.ShowPointerSize = true; return "";
            case 'o': {
                const bool wide = state_.OperandSize == 4;
                if (d == '2') return wide ? "w" : "b";
                if (d == '4') return wide ? "d" : "w";
                if (d == '8') return wide ? "q" : "d";
                return "";
            }
            case 'p':
                // A segment prefix records its override text and continues with the template of
                // the next byte, so prefixes chain until an opcode.
                state_.SegmentOverride = std::string(1, d) + "s";
                state_.HasSegmentOverride = true;
                return tables::OneByte[Next()];
            case 's':
                // Size prefixes narrow operand or address size to 16 bits for the rest of the
                // instruction. A repeat prefix keeps the byte just read, which TwoByteTemplate
                // checks.
                if (d == 'a') state_.AddressSize = 2;
                if (d == 'o') state_.OperandSize = 2;
                if (d == 'r') repeatPrefix_ = code_[state_.BytesRead - 1];
                return tables::OneByte[Next()];
            case 'u':
                // '@um' and '@ub' consume a ModRM operand or one byte without showing it, for
                // instructions printed as data.
                if (d == 'm') SkipModRMOperand();
                if (d == 'b') Next();
                return "";
            case 'v': return VexOrFarLoad(d);
            default: return "";
        }
    }

    void SetSize(char y) {
        unsigned& size = state_.MemorySize;
        const bool narrow = state_.OperandSize == 2;
        switch (y) {
            case 'b': size = 1; break;
            case 'w': size = 2; break;
            case 'd': size = 4; break;
            case 'q': size = 8; break;
            case 't': size = 10; break;
            case 's': size = 6; break;
            // 'v', 'c', 'a' and 'p' depend on the prefixes read so far: with 16-bit operands 'v'
            // is 2 and 'a' is 4, otherwise 4 and 8. 'p' is 4 or 6 by address size.
            case 'v': size = state_.OperandSize; break;
            case 'c': size = narrow ? 1 : 2; break;
            case 'a': size = narrow ? 4 : 8; break;
            case 'p': size = state_.AddressSize + 2; break;
            case ' ': state_.ShowPointerSize = false; break;
            default: break;
        }
    }

    std::string Operand(char x, char y, char z) {
        // SetSize runs first, so a known y sets this operand's size. Any other y keeps the size
        // left by the previous operand.
        SetSize(y);
        const unsigned size = state_.MemorySize;
        switch (x) {
            case 'A': return y == 'p' ? Override() + FarAddress() : "???";
            case 'C':
            case 'D':
            case 'T':
                state_.ShowPointerSize = false;
                return std::string(1, x) + std::to_string(Reg());
            case 'P':
                state_.ShowPointerSize = false;
                return "MM" + std::to_string(Reg());
            case 'E': return ModRMOperand();
            // A register where only memory is allowed is another, later
            // instruction (or none): shown as data.
            case 'M': return ModRM() >= 0xC0 ? "%c " : ModRMOperand();
            // The processor reads these as registers whatever the mod field says.
            case 'R': return Register(ModRM(), size);
            case 'G':
                state_.ShowPointerSize = false;
                return Register(Reg(), size);
            case 'H': return Immediate(size, true);
            case 'I': return Immediate(size, false);
            case 'J': return RelativeTarget(size, z);
            case 'O': return DirectOffset(size);
            // A memory operand, or an MMX register numbered by the rm field.
            case 'Q': return ModRM() < 0xC0 ? ModRMOperand() : "MM" + std::to_string(ModRM() & 7);
            case 'S': {
                static const char* const segments[] = {"es", "cs", "ss", "ds", "fs", "gs", "", ""};
                return segments[Reg()];
            }
            default: return "";
        }
    }

    // 66, F2 and F3 in front of an MMX row select an SSE instruction that the
    // tables do not name; it has the row's operand bytes, but 66 and F2
    // give 0F 78 (extrq, insertq) two immediate bytes.
    std::string TwoByteTemplate(unsigned opcode) {
        const bool mmxRow = (opcode >= 0x60 && opcode <= 0x7F && opcode != 0x77) || opcode >= 0xD0;
        const bool prefixed = state_.OperandSize == 2 || repeatPrefix_ != 0;
        // Worked case: opcode 0x6F after an operand-size directive gives "%c @um": its ModRM
        // operand is counted but not named, and the line becomes data.
        if (!mmxRow || !prefixed) return tables::TwoByte[opcode];
        if (opcode == 0x78 && repeatPrefix_ != 0xF3) return "%c @um@ub@ub";
        return TakesImmediateByte(opcode) ? "%c @um@ub" : "%c @um";
    }

    // Two-byte opcodes whose ModRM operand is followed by an immediate byte.
    static bool TakesImmediateByte(unsigned opcode) {
        return (opcode >= 0x70 && opcode <= 0x73) || opcode == 0xC2 || (opcode >= 0xC4 && opcode <= 0xC6);
    }

    // C4 and C5 followed by a register ModRM are VEX prefixes in 32-bit code
    // (LES and LDS only load from memory). The VEX instruction comes out as
    // data of its full length: opcode map 1 is the two-byte map, map 2 (0F 38)
    // has no immediate and map 3 (0F 3A) always one.
    std::string VexOrFarLoad(char d) {
        const bool threeByte = d == '4';
        // The byte after C4 or C5 is read as ModRM so that its mod field can choose between the
        // two readings.
        const unsigned payload = ModRM();
        if (payload < 0xC0) return tables::FarLoads[threeByte ? 0 : 1];
        // The two-byte form implies map 1, and the three-byte form carries the map in the low five
        // bits of its first payload byte.
        const unsigned map = threeByte ? payload & 0x1F : 1;
        if (threeByte) Next();  // W, vvvv, L, pp
        const unsigned opcode = Next();
        // Clearing the cached ModRM makes SkipModRMOperand read the instruction's own ModRM byte,
        // which follows the opcode.
        state_.ModRM = -1;
        // For other maps only the opcode byte is counted.
        if (map < 1 || map > 3) return "%c ";
        if (map != 1 || opcode != 0x77) SkipModRMOperand();  // VZEROUPPER and VZEROALL have none
        if (map == 3 || (map == 1 && TakesImmediateByte(opcode))) Next();
        return "%c ";
    }

    // Reads the rest of a ModRM operand (SIB and displacement) unshown, as
    // far as the length decoder measures it.
    void SkipModRMOperand() {
        ModRM();
        if (cut_) return;
        // The length is measured from the ModRM byte within the readable bytes. A length of 0
        // consumes all of them and cuts the instruction.
        const std::size_t length = ModRMOperandLength(code_ + modrmAt_, readable_ - modrmAt_, state_.AddressSize == 2);
        if (length == 0) {
            state_.BytesRead = static_cast<unsigned>(readable_);
            cut_ = true;
            return;
        }
        // max keeps BytesRead from moving back when a SIB byte or displacement has already been
        // read.
        state_.BytesRead = std::max(state_.BytesRead, static_cast<unsigned>(modrmAt_ + length));
    }

    std::string Override() const {
        return state_.HasSegmentOverride ? state_.SegmentOverride + ":" : "";
    }

    std::string Immediate(unsigned size, bool isSigned) {
        const std::uint32_t operandAddress = Here();
        const std::uint32_t value = Value(size);
        std::string text;
        if (isSigned) {
            const unsigned bits = 8 * size;
            // A byte 0xF0 has its top bit set, so its magnitude is 0x100 - 0xF0 = 0x10, printed
            // "-$10"; for 4 bytes, 0u - value gives the two's complement.
            const bool negative = bits < 32 ? (value >> (bits - 1)) & 1 : (value >> 31) & 1;
            std::uint32_t magnitude = value;
            if (negative) magnitude = (bits < 32 ? (1u << bits) : 0u) - value;
            text = (negative ? "-$" : "+$") + Hex(magnitude, 2 * size);
        } else {
            text = "$" + Hex(value, 2 * size);
        }
        if (!owner_.ImmediateNamer) return text;
        // The namer gets the operand's address and may rewrite the text in place.
        owner_.ImmediateNamer(owner_.UserValue, operandAddress, size, text, isSigned);
        return Shielded(text);
    }

    std::string RelativeTarget(unsigned size, char namer) {
        const std::uint32_t operandAddress = Here();
        const std::uint32_t raw = Value(size);
        std::uint32_t displacement = raw;
        if (size == 1) displacement = static_cast<std::uint32_t>(static_cast<std::int8_t>(raw));
        if (size == 2) displacement = static_cast<std::uint32_t>(static_cast<std::int16_t>(raw));
        // Worked case: a one-byte displacement 0xFE read at 0x1001 ends at 0x1002, so the target
        // is 0x1000, printed "$1000".
        std::uint32_t target = Here() + displacement;
        // With 16-bit operand size the target wraps inside 64 KiB.
        if (state_.OperandSize == 2) target &= 0xFFFF;
        std::string text = "$" + Hex(target, 4);
        // z picks the namer: 'j' for jumps, 'c' for calls, anything else none.
        const TDisAsmTargetNamer callback = namer == 'j' ? owner_.JumpNamer : namer == 'c' ? owner_.CallNamer : nullptr;
        if (!callback) return text;
        callback(owner_.UserValue, operandAddress, target, text);
        return Shielded(text);
    }

    // A 32-bit value that may be an address: the address namer may name it.
    std::string Address32() {
        const std::uint32_t operandAddress = Here();
        const std::uint32_t value = Value(4);
        std::string text = "$" + Hex(value, 4);
        if (!owner_.AddressNamer) return text;
        owner_.AddressNamer(owner_.UserValue, operandAddress, value, text);
        return Shielded(text);
    }

    // The offset has the operand's width and the selector follows it.
    std::string FarAddress() {
        // A 16-bit offset is not offered to the address namer. The text reads selector:offset,
        // such as "$0008:$401000".
        const std::string offset = state_.OperandSize == 2 ? "$" + Hex(Value(2), 4) : Address32();
        const std::uint32_t selector = Value(2);
        return "$" + Hex(selector, 4) + ":" + offset;
    }

    std::string DirectOffset(unsigned size) {
        // The offset is as wide as the address size, and only 32-bit offsets reach the namer,
        // which gets the whole decoder state.
        std::string value = "$" + Hex(Value(state_.AddressSize), 4);
        if (state_.AddressSize == 4 && owner_.OffsetNamer) {
            owner_.OffsetNamer(owner_.UserValue, state_, size, value);
            value = Shielded(value);
        }
        // "%s" followed by the size as a raw byte becomes a pointer keyword in ResolveEscapes, but
        // only while ShowPointerSize is set.
        return "%s" + std::string(1, static_cast<char>(size)) + Override() + "[" + value + "]";
    }

    std::string ModRMOperand() {
        const unsigned modrm = ModRM();
        const unsigned mod = modrm >> 6;
        const unsigned rm = modrm & 7;
        const unsigned size = state_.MemorySize;
        if (mod == 3) return Register(rm, size);
        std::string text = "%s" + std::string(1, static_cast<char>(size)) + Override();
        if (state_.AddressSize == 2) {
            static const char* const bases[] = {"[bx+si", "[bx+di", "[bp+si", "[bp+di", "[si", "[di", "[bp", "[bx"};
            // With 16-bit addressing, mod 0 and rm 6 is a bare displacement rather than [bp].
            if (mod == 0 && rm == 6) return text + "[$" + Hex(Value(2), 4) + "]";
            text += bases[rm];
            if (mod == 2) return text + "+$" + Hex(Value(2), 4) + "]";
        } else if (rm == 4) {
            const unsigned sib = Sib();
            const unsigned base = sib & 7;
            const unsigned index = (sib >> 3) & 7;
            // SIB base 5 with mod 0 is a 32-bit displacement in place of ebp, and index 4 adds no
            // index.
            text += base == 5 && mod == 0 ? "[" + Address32() : "[" + Register(base, 4);
            if (index != 4) {
                static const char* const scales[] = {"", "*2", "*4", "*8"};
                text += "+" + Register(index, 4) + scales[sib >> 6];
            }
        } else if (rm == 5 && mod == 0) {
            // rm 5 with mod 0 is a bare 32-bit displacement rather than [ebp].
            return text + "[" + Address32() + "]";
        } else {
            text += "[" + Register(rm, 4);
        }
        if (mod == 1) {
            const auto displacement = static_cast<std::int8_t>(Next());
            const int magnitude = displacement < 0 ? -displacement : displacement;
            // mod 1 adds a sign-extended byte printed as its magnitude: 0xF8 gives "-$08".
            text += (displacement < 0 ? "-$" : "+$") + Hex(static_cast<std::uint32_t>(magnitude), 2);
        } else if (mod == 2) {
            text += "+" + Address32();
        }
        return text + "]";
    }

    std::string DataLine() const {
        // Every byte read is listed from the first: bytes 0F FF give "DB      $0F, $FF  //".
        std::string line = "DB      $" + Hex(code_[0], 2);
        for (unsigned i = 1; i < state_.BytesRead; ++i) line += ", $" + Hex(code_[i], 2);
        return line + "  //";
    }

    std::string ResolveEscapes(const std::string& text) const {
        std::string out;
        for (std::size_t at = 0; at < text.size();) {
            if (text[at] != '%' || at + 1 >= text.size()) {
                out += text[at++];
                continue;
            }
            const char kind = text[at + 1];
            if (kind == 'c') {
                // '%c' throws away what was built and starts over from the data line; text after
                // it is still appended.
                out = DataLine();
                at += 2;
            } else if (kind == 's' && at + 2 < text.size()) {
                if (state_.ShowPointerSize) out += PointerSize(static_cast<unsigned char>(text[at + 2]));
                at += 3;
            } else if (kind == '%') {
                // This turns the doubled '%' from Shielded back into one.
                out += '%';
                at += 2;
            } else {
                out += text[at++];
            }
        }
        return out;
    }

    const TDisAsm& owner_;
    const std::uint8_t* code_;
    std::size_t readable_;
    DisAsmState state_;
    // Set once a read runs past the readable bytes and never cleared.
    bool cut_ = false;
    std::size_t modrmAt_ = 0;        // where the ModRM byte was read
    std::uint8_t repeatPrefix_ = 0;  // F2 or F3 when one was read
};

}  // namespace

DisAsmResult TDisAsm::Disassemble(const std::uint8_t* code, std::size_t readable, std::uint32_t address) const {
    // Each call builds a new Decoder, so no state carries over from one instruction to the next.
    return Decoder(*this, code, readable, address).Run();
}

}  // namespace faultra
