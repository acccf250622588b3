# Routines with the first instructions the detour tests need.
        .text

# int __fastcall ZeroOrOne(int value): 2 when value is 0, else 1. Its first
# instruction is a short jump out of the first five bytes.
        .globl  @ZeroOrOne@4
@ZeroOrOne@4:
        jecxz   1f
        movl    $1, %eax
        ret
1:      movl    $2, %eax
        ret

# int CallsFirst(void): 42, starting with a call.
        .globl  _CallsFirst
_CallsFirst:
        call    _FortyOne
        incl    %eax
        ret
_FortyOne:
        movl    $41, %eax
        ret

# int __cdecl TakesFirst(int value): returns value; 8 bytes up to its ret.
        .globl  _TakesFirst
_TakesFirst:
        pushl   %ebp
        movl    %esp, %ebp
        movl    8(%ebp), %eax
        popl    %ebp
        ret
        int3
