/*
 * Maps each first opcode byte of a 32-bit x86 instruction to the text template the disassembler
 * expands for it. A row either spells out a mnemonic with "#" operand codes, or starts with a
 * directive that hands the decoding on. Group rows take their mnemonic from Groups by the ModRM
 * reg field. The D8 to DF rows go to the Float tables. The C4 and C5 rows are settled between
 * FarLoads and a VEX prefix by the byte that follows. The mnemonics are padded to eight columns,
 * so operand text always starts at the same place.
 */
#include "crash/debuginfo/disasm/OpcodeTemplates.h"

namespace faultra::opcode_templates {

// F0, F2 and F3 print their name and carry on with the next byte like the
// size prefixes do ("@sp" changes no size; "@sr" notes a repeat prefix, which
// in front of a media row selects a later instruction). "@a" is "@e" for the
// address size. C4 and C5 are "@v": LES and LDS, or a VEX prefix.
const char* const FarLoads[2] = {"les     #Gv , #Mp ", "lds     #Gv , #Mp "};

// Indexed by the opcode byte itself. The segment override rows 26, 2E, 36, 3E, 64 and 65 are "@p"
// plus a letter matching their segment (e, c, s, d, f, g). Rows 66 and 67 are "@so" and "@sa", the
// operand-size and address-size prefixes. In a group row such as 83, "@ga" stands where the
// group's mnemonic goes and the operand text after it is kept: 83 with ModRM reg 5 takes row 5 of
// group a, "sub     ", then "#Ev , #Hb ". Rows F6, F7 and FF end in "@h", because their operands
// differ from row to row of the group. Register names written "@eax" follow the operand size.
const char* const OneByte[256] = {
    // 00
    "add     #Eb , #Gb ", "add     #Ev , #Gv ", "add     #Gb , #Eb ", "add     #Gv , #Ev ",
    "add     al, #Ib ", "add     @eax, #Iv ", "push    es", "pop     es",
    "or      #Eb , #Gb ", "or      #Ev , #Gv ", "or      #Gb , #Eb ", "or      #Gv , #Ev ",
    "or      al, #Ib ", "or      @eax, #Iv ", "push    cs", "@c2",
    // 10
    "adc     #Eb , #Gb ", "adc     #Ev , #Gv ", "adc     #Gb , #Eb ", "adc     #Gv , #Ev ",
    "adc     al, #Ib ", "adc     @eax, #Iv ", "push    ss", "pop     ss",
    "sbb     #Eb , #Gb ", "sbb     #Ev , #Gv ", "sbb     #Gb , #Eb ", "sbb     #Gv , #Ev ",
    "sbb     al, #Ib ", "sbb     @eax, #Iv ", "push    ds", "pop     ds",
    // 20
    "and     #Eb , #Gb ", "and     #Ev , #Gv ", "and     #Gb , #Eb ", "and     #Gv , #Ev ",
    "and     al, #Ib ", "and     @eax, #Iv ", "@pe", "daa",
    "sub     #Eb , #Gb ", "sub     #Ev , #Gv ", "sub     #Gb , #Eb ", "sub     #Gv , #Ev ",
    "sub     al, #Ib ", "sub     @eax, #Iv ", "@pc", "das",
    // 30
    "xor     #Eb , #Gb ", "xor     #Ev , #Gv ", "xor     #Gb , #Eb ", "xor     #Gv , #Ev ",
    "xor     al, #Ib ", "xor     @eax, #Iv ", "@ps", "aaa",
    "cmp     #Eb , #Gb ", "cmp     #Ev , #Gv ", "cmp     #Gb , #Eb ", "cmp     #Gv , #Ev ",
    "cmp     al, #Ib ", "cmp     @eax, #Iv ", "@pd", "aas",
    // 40
    "inc     @eax", "inc     @ecx", "inc     @edx", "inc     @ebx",
    "inc     @esp", "inc     @ebp", "inc     @esi", "inc     @edi",
    "dec     @eax", "dec     @ecx", "dec     @edx", "dec     @ebx",
    "dec     @esp", "dec     @ebp", "dec     @esi", "dec     @edi",
    // 50
    "push    @eax", "push    @ecx", "push    @edx", "push    @ebx",
    "push    @esp", "push    @ebp", "push    @esi", "push    @edi",
    "pop     @eax", "pop     @ecx", "pop     @edx", "pop     @ebx",
    "pop     @esp", "pop     @ebp", "pop     @esi", "pop     @edi",
    // 60
    "pusha@o4", "popa@o4", "bound   #Gv , #Ma ", "arpl    #Ew , #Gw ",
    "@pf", "@pg", "@so", "@sa",
    "push    #Iv ", "imul    #Gv , #Ev , #Iv ", "push    #Hb ", "imul    #Gv , #Ev , #Hb ",
    "insb", "ins@o4", "outsb", "outs@o4",
    // 70
    "jo      #Jbj", "jno     #Jbj", "jb      #Jbj", "jae     #Jbj",
    "je      #Jbj", "jne     #Jbj", "jbe     #Jbj", "ja      #Jbj",
    "js      #Jbj", "jns     #Jbj", "jp      #Jbj", "jnp     #Jbj",
    "jl      #Jbj", "jge     #Jbj", "jle     #Jbj", "jg      #Jbj",
    // 80
    "@ga#Eb , #Ib ", "@ga#Ev , #Iv ", "@ga#Eb , #Ib ", "@ga#Ev , #Hb ",
    "test    #Eb , #Gb ", "test    #Ev , #Gv ", "xchg    #Eb , #Gb ", "xchg    #Ev , #Gv ",
    "mov     #Eb , #Gb ", "mov     #Ev , #Gv ", "mov     #Gb , #Eb ", "mov     #Gv , #Ev ",
    "mov     #Ew , #Sw ", "lea     #Gv , #M  ", "mov     #Sw , #Ew ", "pop     #Ev ",
    // 90
    "nop", "xchg    @eax, @ecx", "xchg    @eax, @edx", "xchg    @eax, @ebx",
    "xchg    @eax, @esp", "xchg    @eax, @ebp", "xchg    @eax, @esi", "xchg    @eax, @edi",
    "c@o2@o4@e ", "c@o4@o8", "call    #Ap ", "fwait",
    "pushf@o4", "popf@o4", "sahf", "lahf",
    // A0
    "mov     al, #Ob ", "mov     @eax, #Ov ", "mov     #Ob , al", "mov     #Ov , @eax",
    "movsb", "movs@o4", "cmpsb", "cmps@o4",
    "test    al, #Ib ", "test    @eax, #Iv ", "stosb", "stos@o4",
    "lodsb", "lods@o4", "scasb", "scas@o4",
    // B0
    "mov     al, #Ib ", "mov     cl, #Ib ", "mov     dl, #Ib ", "mov     bl, #Ib ",
    "mov     ah, #Ib ", "mov     ch, #Ib ", "mov     dh, #Ib ", "mov     bh, #Ib ",
    "mov     @eax, #Iv ", "mov     @ecx, #Iv ", "mov     @edx, #Iv ", "mov     @ebx, #Iv ",
    "mov     @esp, #Iv ", "mov     @ebp, #Iv ", "mov     @esi, #Iv ", "mov     @edi, #Iv ",
    // C0
    "@gb#Eb , #Ib ", "@gb#Ev , #Ib ", "ret     #Iw ", "ret",
    "@v4", "@v5", "mov     #Eb , #Ib ", "mov     #Ev , #Iv ",
    "enter   #Iw , #Ib ", "leave", "retf    #Iw ", "retf",
    "int3", "int     #Ib ", "into", "iret@o4",
    // D0
    "@gb#Eb , 1", "@gb#Ev , 1", "@gb#Eb , cl", "@gb#Ev , cl",
    "aam     #Ib ", "aad     #Ib ", "%c ", "xlat",
    "@ca", "@cb", "@cc", "@cd", "@ce", "@cf", "@cg", "@ch",
    // E0
    "loopne  #Jbj", "loope   #Jbj", "loop    #Jbj", "j@acxz   #Jbj",
    "in      al, #Ib ", "in      @eax, #Ib ", "out     #Ib , al", "out     #Ib , @eax",
    "call    #Jvc", "jmp     #Jvj", "jmp     #Ap ", "jmp     #Jbj",
    "in      al, dx", "in      @eax, dx", "out     dx, al", "out     dx, @eax",
    // F0
    "lock    @sp", "%c ", "repne   @sr", "rep     @sr",
    "hlt", "cmc", "@gc#Eb @h1", "@gc#Ev @h2",
    "clc", "stc", "cli", "sti", "cld", "std", "@gd#Eb ", "@ge@h4",
};

}  // namespace faultra::opcode_templates
