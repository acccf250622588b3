#pragma once

// Instruction text templates. In a template, "#XYZ" is an operand (method
// letter, size letter, a third letter that picks a name callback), "@cd" a
// directive, "%c" an undefined opcode and "%s" plus a size byte the pointer size.
// "@um" and "@ub" read a ModRM operand or a byte without showing it: the
// length of an instruction the tables do not name.
namespace faultra::opcode_templates {

constexpr int GroupRows = 8;
constexpr int GroupCount = 12;      // "@ga" to "@gl"
constexpr int GroupTailCount = 4;   // "@h1" to "@h4"
constexpr int FloatOpcodes = 8;     // D8 to DF, "@ca" to "@ch"
constexpr int FloatMemoryForms = 8; // by the ModRM reg field; then 64 register forms by ModRM
constexpr int FloatForms = FloatMemoryForms + 64;

extern const char* const OneByte[256];
// C4 and C5 when the byte after them addresses memory (else a VEX prefix).
extern const char* const FarLoads[2];
extern const char* const TwoByte[256];
extern const char* const Groups[GroupCount][GroupRows];
extern const char* const GroupTails[GroupTailCount][GroupRows];
extern const char* const Float[FloatOpcodes][FloatForms];

}  // namespace faultra::opcode_templates
