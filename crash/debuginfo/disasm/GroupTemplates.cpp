#include "crash/debuginfo/disasm/OpcodeTemplates.h"

namespace faultra::opcode_templates {

#define UNDEFINED "%c       "
// Undefined rows whose operand no tail reads: their bytes still count.
#define UNDEFINED_MODRM "%c @um"
#define UNDEFINED_MODRM_IB "%c @um@ub"

// By the ModRM reg field. The last three are the MMX shift groups 0F 71, 0F 72
// and 0F 73, whose rows carry their own operands.
const char* const Groups[GroupCount][GroupRows] = {
    // a: 80-83
    {"add     ", "or      ", "adc     ", "sbb     ", "and     ", "sub     ", "xor     ", "cmp     "},
    // b: C0, C1, D0-D3
    {"rol     ", "ror     ", "rcl     ", "rcr     ", "shl     ", "shr     ", "shl     ", "sar     "},
    // c: F6, F7
    {"test    ", "test    ", "not     ", "neg     ", "mul     ", "imul    ", "div     ", "idiv    "},
    // d: FE
    {"inc     ", "dec     ", UNDEFINED, UNDEFINED, UNDEFINED, UNDEFINED, UNDEFINED, UNDEFINED},
    // e: FF
    {"inc     ", "dec     ", "call    ", "call    ", "jmp     ", "jmp     ", "push    ", UNDEFINED},
    // f: 0F 00
    {"sldt    ", "str     ", "lldt    ", "ltr     ", "verr    ", "verw    ", UNDEFINED, UNDEFINED},
    // g: 0F 01
    {"sgdt    ", "sidt    ", "lgdt    ", "lidt    ", "smsw    ", UNDEFINED, "lmsw    ", "invlpg  "},
    // h: 0F BA
    {UNDEFINED, UNDEFINED, UNDEFINED, UNDEFINED, "bt      ", "bts     ", "btr     ", "btc     "},
    // i: 0F C7
    {UNDEFINED_MODRM, "cmpxchg8b #Mq ", UNDEFINED_MODRM, UNDEFINED_MODRM, UNDEFINED_MODRM, UNDEFINED_MODRM,
     "rdrand  #Ev ", "rdseed  #Ev "},
    // j: 0F 71
    {UNDEFINED_MODRM_IB, UNDEFINED_MODRM_IB, "psrlw   #Qq , #Ib ", UNDEFINED_MODRM_IB, "psraw   #Qq , #Ib ",
     UNDEFINED_MODRM_IB, "psllw   #Qq , #Ib ", UNDEFINED_MODRM_IB},
    // k: 0F 72
    {UNDEFINED_MODRM_IB, UNDEFINED_MODRM_IB, "psrld   #Qq , #Ib ", UNDEFINED_MODRM_IB, "psrad   #Qq , #Ib ",
     UNDEFINED_MODRM_IB, "pslld   #Qq , #Ib ", UNDEFINED_MODRM_IB},
    // l: 0F 73
    {UNDEFINED_MODRM_IB, UNDEFINED_MODRM_IB, "psrlq   #Qq , #Ib ", UNDEFINED_MODRM_IB, UNDEFINED_MODRM_IB,
     UNDEFINED_MODRM_IB, "psllq   #Qq , #Ib ", UNDEFINED_MODRM_IB},
};

// Operands that differ within a group: "@h1" F6, "@h2" F7, "@h3" 0F 01, "@h4" FF.
const char* const GroupTails[GroupTailCount][GroupRows] = {
    {", #Ib ", ", #Ib ", "", "", "", "", "", ""},
    {", #Iv ", ", #Iv ", "", "", "", "", "", ""},
    {"#Ms ", "#Ms ", "#Ms ", "#Ms ", "#Ew ", "@um", "#Ew ", "#Mb "},
    {"#Ev ", "#Ev ", "#Ev ", "far #Ep ", "#Ev ", "far #Ep ", "#Ev ", "@um"},
};

#undef UNDEFINED
#undef UNDEFINED_MODRM
#undef UNDEFINED_MODRM_IB

}  // namespace faultra::opcode_templates
