#pragma once

// Instruction text templates. In a template, "#XYZ" is an operand (method
// letter, size letter, a third letter that picks a name callback), "@cd" a
// directive, "%c" an undefined opcode and "%s" plus a size byte the pointer size.
namespace faultra::opcode_templates {

constexpr int GroupRows = 8;
constexpr int GroupCount = 12;      // "@ga" to "@gl"
constexpr int GroupTailCount = 4;   // "@h1" to "@h4"
constexpr int FloatOpcodes = 8;     // D8 to DF, "@ca" to "@ch"
constexpr int FloatMemoryForms = 8; // by the ModRM reg field; then 64 register forms by ModRM
constexpr int FloatForms = FloatMemoryForms + 64;

extern const char* const OneByte[256];
extern const char* const TwoByte[256];
extern const char* const Groups[GroupCount][GroupRows];
extern const char* const GroupTails[GroupTailCount][GroupRows];
extern const char* const Float[FloatOpcodes][FloatForms];

}  // namespace faultra::opcode_templates
