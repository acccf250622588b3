#include "crash/debuginfo/disasm/OpcodeTemplates.h"

namespace faultra::opcode_templates {

#define UNDEFINED "%c       "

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
    {UNDEFINED, "cmpxchg8b #Mq ", UNDEFINED, UNDEFINED, UNDEFINED, UNDEFINED, "rdrand  #Ev ", "rdseed  #Ev "},
    // j: 0F 71
    {UNDEFINED, UNDEFINED, "psrlw   #Qq , #Ib ", UNDEFINED, "psraw   #Qq , #Ib ", UNDEFINED,
     "psllw   #Qq , #Ib ", UNDEFINED},
    // k: 0F 72
    {UNDEFINED, UNDEFINED, "psrld   #Qq , #Ib ", UNDEFINED, "psrad   #Qq , #Ib ", UNDEFINED,
     "pslld   #Qq , #Ib ", UNDEFINED},
    // l: 0F 73
    {UNDEFINED, UNDEFINED, "psrlq   #Qq , #Ib ", UNDEFINED, UNDEFINED, UNDEFINED, "psllq   #Qq , #Ib ",
     UNDEFINED},
};

// Operands that differ within a group: "@h1" F6, "@h2" F7, "@h3" 0F 01, "@h4" FF.
const char* const GroupTails[GroupTailCount][GroupRows] = {
    {", #Ib ", ", #Ib ", "", "", "", "", "", ""},
    {", #Iv ", ", #Iv ", "", "", "", "", "", ""},
    {"#Ms ", "#Ms ", "#Ms ", "#Ms ", "#Ew ", "", "#Ew ", "#Mb "},
    {"#Ev ", "#Ev ", "#Ev ", "far #Ep ", "#Ev ", "far #Ep ", "#Ev ", ""},
};

#undef UNDEFINED

}  // namespace faultra::opcode_templates
