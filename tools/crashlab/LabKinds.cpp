/*
 * Holds the table of every kind the lab can raise, each a name, a description and a routine, built
 * on the first call to LabKinds and searched by name in FindLabKind. The routines fall into a few
 * groups: processor exceptions reached through volatile pointers and a volatile zero, thrown
 * run-time library and C++ exceptions, an exception escaping a hidden form's click handler, a
 * rethrow, and a safe-call wrapper. The freeze and leak routines come from their own files. The
 * web page and the lab window list the kinds in this table's order.
 */
#include "tools/crashlab/LabKinds.h"

#include <windows.h>

#include <cstdio>
#include <stdexcept>

#include "rtl/Exceptions.h"
#include "rtl/SafeCall.h"
#include "rtl/forms/Button.h"
#include "rtl/forms/Form.h"
#include "tools/crashlab/LabFreeze.h"
#include "tools/crashlab/LabLeaks.h"

namespace crashlab {
namespace {

// The lab's own exception class, as a program derives its own.
RTL_EXCEPTION_CLASS(ELabError, rtl::Exception);
RTL_DEFINE_CLASS_INFO(ELabError, rtl::Exception);

// Read through, so that the compiler cannot see what they hold.
int* volatile nowhere = nullptr;
// The write-av kind stores through this low address rather than null, so its report differs from
// the read-av kind's read through null.
int* volatile lowMemory = reinterpret_cast<int*>(0x10);
volatile int zero = 0;

// printf uses the value read, so the compiler cannot drop the load, and the exception comes before
// anything is printed.
void ReadAccessViolation() { std::printf("read %d\n", *static_cast<volatile int*>(nowhere)); }
void WriteAccessViolation() { *static_cast<volatile int*>(lowMemory) = 1; }
void DivisionByZero() { std::printf("quotient %d\n", 100 / zero); }

// Called through a pointer: the compiler must assume it may throw.
int Recurse(int depth);
int (*volatile recurse)(int) = Recurse;
// The 256-byte volatile frame is read after the call returns, so the call cannot become a jump,
// and every level keeps its frame until the stack is exhausted.
int Recurse(int depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    return recurse(depth + 1) + frame[0];
}
void StackOverflow() { recurse(0); }

void ConvertError() { throw rtl::EConvertError("'12a' is not a valid integer value"); }
void LabError() { throw ELabError("The lab's own exception class"); }
void RuntimeError() { throw std::runtime_error("A C++ standard exception"); }
void ThrowInt() { throw 42; }
void Abort() { throw rtl::EAbort("Operation aborted"); }

const rtl::WindowClass kLabWindowClass{"TLabForm", nullptr};

// A button of a hidden window whose click handler raises: the exception
// escapes the window's message handler for the click notification.
void RaiseInWindowHandler() {
    rtl::FormStyle style;
    style.caption = "FaultraLab";
    // The form is never shown; SendMessageA runs its window procedure at once with the BN_CLICKED
    // notification a real click would send, so onClick throws inside the form's message handling.
    rtl::Form form("LabForm", kLabWindowClass, style);
    auto* button = new rtl::Button(&form, "RaiseButton", "Raise", {10, 10, 100, 25});
    button->onClick = [] { throw rtl::EConvertError("Raised in a button's click handler"); };
    SendMessageA(form.handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button->handle()), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button->handle()));
}

// The line is printed before the bare throw, so the output shows that the first catch ran and that
// the same EConvertError object travels on.
void RaiseAgain() {
    try {
        ConvertError();
    } catch (...) {
        std::printf("caught and raised again\n");
        throw;
    }
}

void SafeCallMethod() {
    // SafeCallInvoke answers with an HRESULT rather than letting ELabError escape; printing it
    // shows what the caller of a failed safe-call method receives.
    const HRESULT result = rtl::SafeCallInvoke([] { throw ELabError("A safe-call method failed"); });
    std::printf("the safe-call method answered %08lX\n", static_cast<unsigned long>(result));
}

}  // namespace

const std::vector<LabKind>& LabKinds() {
    // A function-local static is built once on first use. The pointers FindLabKind returns into it
    // stay valid for the rest of the program.
    static const std::vector<LabKind> kinds = {
        {"read-av", "access violation reading address 0", ReadAccessViolation},
        {"write-av", "access violation writing address 0x10", WriteAccessViolation},
        {"divide-by-zero", "integer division by zero", DivisionByZero},
        {"stack-overflow", "endless recursion", StackOverflow},
        {"convert-error", "EConvertError of the run-time library", ConvertError},
        {"lab-error", "ELabError, the lab's own class derived from Exception", LabError},
        {"runtime-error", "std::runtime_error", RuntimeError},
        {"throw-int", "a thrown int (no object)", ThrowInt},
        {"abort", "EAbort, the silent exception (never reported)", Abort},
        {"window-handler", "EConvertError raised in a window's button click handler", RaiseInWindowHandler},
        {"rethrow", "EConvertError caught and raised again", RaiseAgain},
        {"safecall", "ELabError in a safe-call method", SafeCallMethod},
        {"freeze", "blocks the main thread's message loop SECONDS (10) long", FreezeMainThread},
        {"leak", "leaves an object and data blocks unreleased until the end", LeakBlocks},
        {"leak-parts", "leaves objects unreleased whose constructor allocated two further blocks", LeakAssembly},
        {"leak-static", "fills a cache of static storage and leaves one block nothing holds", LeakBesideStatics},
        {"overrun", "writes one byte past a block's end and releases it", OverrunBlock},
        {"double-free", "releases a block twice", ReleaseTwice},
    };
    return kinds;
}

// A linear, case-sensitive search for an exact name; an empty or unknown name gives null, which
// callers take as no kind asked for.
const LabKind* FindLabKind(const std::string& name) {
    for (const LabKind& kind : LabKinds())
        if (name == kind.name) return &kind;
    return nullptr;
}

}  // namespace crashlab
