/*
 * Checks that processor faults reach C++ catch blocks as the library's exception classes, each
 * with a message and the Windows exception code. This holds between
 * InstallProcessorExceptionMapping and RemoveProcessorExceptionMapping, which each test calls in
 * SetUp and TearDown. Each noinline routine makes one fault: a read or write of a bad address, a
 * call through null, division by zero, a privileged instruction, or an overflow trap. Further
 * tests cover faults inside system calls, a stack overflow on its own thread, and a long run of
 * faults.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>

#include "rtl/Exceptions.h"
#include "rtl/ProcessorExceptions.h"

namespace {

int* volatile nowhere = nullptr;  // read through, so the compiler cannot see the null
__attribute__((noinline)) void ReadNull() { (void)*static_cast<volatile int*>(nowhere); }
// A low, fixed bad address, so the message must show it as 00000010.
int* volatile low = reinterpret_cast<int*>(0x10);
__attribute__((noinline)) void WriteLow() { *static_cast<volatile int*>(low) = 1; }
__attribute__((noinline)) void CallNull() {
    // Through a volatile pointer, the call really jumps to address 0, and the message shows that
    // address.
    void (*volatile routine)() = nullptr;
    routine();
}
volatile int zero = 0;
// Reading a volatile zero makes the division happen at run time.
__attribute__((noinline)) void DivideByZero() { zero = 100 / zero; }
// cli is refused in user mode and raises the privileged-instruction fault.
__attribute__((noinline)) void Privileged() { asm volatile("cli"); }
// Adding 1 to 0x7fffffff sets the overflow flag, and into then raises the overflow trap.
__attribute__((noinline)) void Overflow() { asm volatile("movl $0x7fffffff, %%eax; addl $1, %%eax; into" ::: "eax"); }

struct FaultCase {
    const char* name;
    void (*routine)();
    const rtl::ClassInfo* expected;
    std::string messageStart;
};

class ProcessorExceptions : public ::testing::Test {
protected:
    void SetUp() override { rtl::InstallProcessorExceptionMapping(); }
    void TearDown() override { rtl::RemoveProcessorExceptionMapping(); }
};

TEST_F(ProcessorExceptions, FaultsBecomeExceptionsOfTheirClassCaughtByTheCaller) {
    const FaultCase cases[] = {
        {"read", ReadNull, &rtl::EAccessViolation::Class, "Access violation at address "},
        {"write", WriteLow, &rtl::EAccessViolation::Class, "Access violation at address "},
        {"call through null", CallNull, &rtl::EAccessViolation::Class, "Access violation at address 00000000"},
        {"division", DivideByZero, &rtl::EDivByZero::Class, "Division by zero"},
        {"privileged", Privileged, &rtl::EPrivilege::Class, "Privileged instruction"},
        {"overflow", Overflow, &rtl::EIntOverflow::Class, "Integer overflow"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.routine();
            // Reaching this line means the routine returned without any exception.
            ADD_FAILURE() << "no exception";
        } catch (const rtl::EExternal& e) {
            EXPECT_EQ(e.classInfo(), c.expected) << e.className();
            EXPECT_EQ(e.message().substr(0, c.messageStart.size()), c.messageStart) << e.message();
            EXPECT_NE(e.exceptionCode(), 0u);
        }
    }
}

TEST_F(ProcessorExceptions, AccessViolationNamesTheKindAndTheAddress) {
    try {
        WriteLow();
    } catch (const rtl::EAccessViolation& e) {
        // The message names the kind of access, the address as eight hex digits, and the module.
        EXPECT_NE(e.message().find(". Write of address 00000010"), std::string::npos) << e.message();
        EXPECT_NE(e.message().find(" in module '"), std::string::npos) << e.message();
        EXPECT_EQ(e.exceptionCode(), static_cast<uint32_t>(EXCEPTION_ACCESS_VIOLATION));
    }
    try {
        ReadNull();
    } catch (const rtl::EAccessViolation& e) {
        EXPECT_NE(e.message().find(". Read of address 00000000"), std::string::npos) << e.message();
    }
}

// A fault the system expects inside its own code stays the system's.
TEST_F(ProcessorExceptions, FaultsInsideSystemCodeAreLeftToTheSystem) {
    // These calls catch their own faults and return true; the mapping must leave such faults to
    // them.
    EXPECT_TRUE(IsBadReadPtr(nullptr, 4));
    EXPECT_TRUE(IsBadWritePtr(reinterpret_cast<void*>(0x10), 4));
}

// Called through a pointer: a routine that only touches its own frame is
// known not to throw, and the compiler would drop the catch around it.
int Recurse(int depth);
int (*volatile recurse)(int) = Recurse;
int Recurse(int depth) {
    // 512 bytes a frame uses up the stack quickly, and reading buffer[0] after the call keeps each
    // frame in place.
    volatile char buffer[512];
    buffer[0] = static_cast<char>(depth);
    return recurse(depth + 1) + buffer[0];
}

TEST_F(ProcessorExceptions, StackOverflowIsCaughtOnItsThread) {
    std::string caught;
    // The overflow runs on a new thread, so the test's own thread keeps its stack; the message is
    // handed back through the captured string after join.
    std::thread thread([&caught] {
        try {
            recurse(0);
        } catch (const rtl::EStackOverflow& e) {
            caught = e.message();
        }
    });
    thread.join();
    EXPECT_EQ(caught, "Stack overflow");
}

TEST_F(ProcessorExceptions, EveryFaultOfALongRunIsCaught) {
    int caught = 0;
    // Ten thousand faults in a row must each be caught, so the mapping must keep working after
    // every one.
    for (int i = 0; i < 10000; ++i) {
        try {
            ReadNull();
        } catch (const rtl::EAccessViolation&) {
            ++caught;
        }
    }
    EXPECT_EQ(caught, 10000);
}

}  // namespace
