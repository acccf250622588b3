#include "crash/debuginfo/disasm/OpcodeTemplates.h"

namespace faultra::opcode_templates {

// The Pentium with MMX, plus what later processors added that compiled code
// of ours contains: the P6 rows (cmovcc, ud2, rdpmc, sysenter, sysexit and
// the hint NOPs 0F 18 to 0F 1F) and rdrand/rdseed in group "i". The later
// rows (SSE and up, the three-byte escapes 0F 38 and 0F 3A) are not named but
// read their ModRM operand and immediate byte: "@um" and "@ub" consume them
// unshown, so that the data line has the instruction's real length.
const char* const TwoByte[256] = {
    // 00
    "@gf#Ew ", "@gg@h3", "lar     #Gv , #Ew ", "lsl     #Gv , #Ew ",
    "%c ", "%c ", "clts", "%c ",
    "invd", "wbinvd", "%c ", "ud2",
    "%c ", "%c @um", "%c ", "%c @um@ub",
    // 10
    "%c @um", "%c @um", "%c @um", "%c @um", "%c @um", "%c @um", "%c @um", "%c @um",
    "nop     #Ev ", "nop     #Ev ", "nop     #Ev ", "nop     #Ev ",
    "nop     #Ev ", "nop     #Ev ", "nop     #Ev ", "nop     #Ev ",
    // 20
    "mov     #Rd , #Cd ", "mov     #Rd , #Dd ", "mov     #Cd , #Rd ", "mov     #Dd , #Rd ",
    "mov     #Rd , #Td ", "%c ", "mov     #Td , #Rd ", "%c ",
    "%c @um", "%c @um", "%c @um", "%c @um", "%c @um", "%c @um", "%c @um", "%c @um",
    // 30
    "wrmsr", "rdtsc", "rdmsr", "rdpmc", "sysenter", "sysexit", "%c ", "%c ",
    "%c @ub@um", "%c ", "%c @ub@um@ub", "%c ", "%c ", "%c ", "%c ", "%c ",
    // 40
    "cmovo   #Gv , #Ev ", "cmovno  #Gv , #Ev ", "cmovb   #Gv , #Ev ", "cmovae  #Gv , #Ev ",
    "cmove   #Gv , #Ev ", "cmovne  #Gv , #Ev ", "cmovbe  #Gv , #Ev ", "cmova   #Gv , #Ev ",
    "cmovs   #Gv , #Ev ", "cmovns  #Gv , #Ev ", "cmovp   #Gv , #Ev ", "cmovnp  #Gv , #Ev ",
    "cmovl   #Gv , #Ev ", "cmovge  #Gv , #Ev ", "cmovle  #Gv , #Ev ", "cmovg   #Gv , #Ev ",
    // 50
    "%c @um", "%c @um", "%c @um", "%c @um", "%c @um", "%c @um", "%c @um", "%c @um",
    "%c @um", "%c @um", "%c @um", "%c @um", "%c @um", "%c @um", "%c @um", "%c @um",
    // 60
    "punpcklbw #Pq , #Qd ", "punpcklwd #Pq , #Qd ", "punpckldq #Pq , #Qd ", "packsswb #Pq , #Qq ",
    "pcmpgtb #Pq , #Qq ", "pcmpgtw #Pq , #Qq ", "pcmpgtd #Pq , #Qq ", "packuswb #Pq , #Qq ",
    "punpckhbw #Pq , #Qq ", "punpckhwd #Pq , #Qq ", "punpckhdq #Pq , #Qq ", "packssdw #Pq , #Qq ",
    "%c @um", "%c @um", "movd    #Pd , #Ed ", "movq    #Pq , #Qq ",
    // 70
    "%c @um@ub", "@gj", "@gk", "@gl",
    "pcmpeqb #Pq , #Qq ", "pcmpeqw #Pq , #Qq ", "pcmpeqd #Pq , #Qq ", "emms",
    "%c @um", "%c @um", "%c ", "%c ", "%c @um", "%c @um", "movd    #Ed , #Pd ", "movq    #Qq , #Pq ",
    // 80
    "jo      #Jvj", "jno     #Jvj", "jb      #Jvj", "jae     #Jvj",
    "je      #Jvj", "jne     #Jvj", "jbe     #Jvj", "ja      #Jvj",
    "js      #Jvj", "jns     #Jvj", "jp      #Jvj", "jnp     #Jvj",
    "jl      #Jvj", "jge     #Jvj", "jle     #Jvj", "jg      #Jvj",
    // 90
    "seto    #Eb ", "setno   #Eb ", "setb    #Eb ", "setae   #Eb ",
    "sete    #Eb ", "setne   #Eb ", "setbe   #Eb ", "seta    #Eb ",
    "sets    #Eb ", "setns   #Eb ", "setp    #Eb ", "setnp   #Eb ",
    "setl    #Eb ", "setge   #Eb ", "setle   #Eb ", "setg    #Eb ",
    // A0
    "push    fs", "pop     fs", "cpuid", "bt      #Ev , #Gv ",
    "shld    #Ev , #Gv , #Ib ", "shld    #Ev , #Gv , cl", "%c @um", "%c @um",
    "push    gs", "pop     gs", "rsm", "bts     #Ev , #Gv ",
    "shrd    #Ev , #Gv , #Ib ", "shrd    #Ev , #Gv , cl", "%c @um", "imul    #Gv , #Ev ",
    // B0
    "cmpxchg #Eb , #Gb ", "cmpxchg #Ev , #Gv ", "lss     #Gv , #Mp ", "btr     #Ev , #Gv ",
    "lfs     #Gv , #Mp ", "lgs     #Gv , #Mp ", "movzx   #Gv , @m #Eb ", "movzx   #Gv , @m #Ew ",
    "%c @um", "%c @um", "@gh#Ev , #Ib ", "btc     #Ev , #Gv ",
    "bsf     #Gv , #Ev ", "bsr     #Gv , #Ev ", "movsx   #Gv , @m #Eb ", "movsx   #Gv , @m #Ew ",
    // C0
    "xadd    #Eb , #Gb ", "xadd    #Ev , #Gv ", "%c @um@ub", "%c @um",
    "%c @um@ub", "%c @um@ub", "%c @um@ub", "@gi",
    "bswap   eax", "bswap   ecx", "bswap   edx", "bswap   ebx",
    "bswap   esp", "bswap   ebp", "bswap   esi", "bswap   edi",
    // D0
    "%c @um", "psrlw   #Pq , #Qq ", "psrld   #Pq , #Qq ", "psrlq   #Pq , #Qq ",
    "%c @um", "pmullw  #Pq , #Qq ", "%c @um", "%c @um",
    "psubusb #Pq , #Qq ", "psubusw #Pq , #Qq ", "%c @um", "pand    #Pq , #Qq ",
    "paddusb #Pq , #Qq ", "paddusw #Pq , #Qq ", "%c @um", "pandn   #Pq , #Qq ",
    // E0
    "%c @um", "psraw   #Pq , #Qq ", "psrad   #Pq , #Qq ", "%c @um",
    "%c @um", "pmulhw  #Pq , #Qq ", "%c @um", "%c @um",
    "psubsb  #Pq , #Qq ", "psubsw  #Pq , #Qq ", "%c @um", "por     #Pq , #Qq ",
    "paddsb  #Pq , #Qq ", "paddsw  #Pq , #Qq ", "%c @um", "pxor    #Pq , #Qq ",
    // F0
    "%c @um", "psllw   #Pq , #Qq ", "pslld   #Pq , #Qq ", "psllq   #Pq , #Qq ",
    "%c @um", "pmaddwd #Pq , #Qq ", "%c @um", "%c @um",
    "psubb   #Pq , #Qq ", "psubw   #Pq , #Qq ", "psubd   #Pq , #Qq ", "%c @um",
    "paddb   #Pq , #Qq ", "paddw   #Pq , #Qq ", "paddd   #Pq , #Qq ", "%c @um",
};

}  // namespace faultra::opcode_templates
