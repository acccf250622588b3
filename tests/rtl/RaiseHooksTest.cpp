/*
 * Replaces the library's raise, reraise and end-catch procedure pointers with watchers. Each
 * watcher records what its call saw into one global list, then calls the saved procedure so
 * handling goes on as before. SetUp saves the old pointers and installs the watchers, and TearDown
 * puts the old pointers back. Each test then throws and catches and checks the order and content
 * of the records. The last test reads the thrown type and the current thrown object without any
 * hooks.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/MemoryAccess.h"
#include "rtl/Exceptions.h"
#include "rtl/RaiseHooks.h"
#include "rtl/ThrownObjects.h"

namespace {

// What the replaced procedures saw, in order.
struct Seen {
    // Kind of call ("raise", "reraise" or "end catch"), thrown type (raise only), thrown object,
    // caller's return address and stack pointer, and whether that catch end was the object's last.
    std::string what;
    const std::type_info* type = nullptr;
    void* object = nullptr;
    uintptr_t returnAddress = 0;
    uintptr_t stackPointer = 0;
    bool lastCatch = false;
};
// A global list, because the watchers are plain functions stored in procedure pointers and carry
// no state of their own.
std::vector<Seen> seen;

rtl::RaiseProcedure previousRaise;
rtl::ReRaiseProcedure previousReRaise;
rtl::EndCatchProcedure previousEndCatch;

void WatchRaise(const rtl::RaiseRegisters& registers, void* object, std::type_info* type,
                rtl::ThrownDestructor destructor) {
    seen.push_back(
        {"raise", type, object, reinterpret_cast<uintptr_t>(registers.returnAddress), registers.stackPointer});
    // Forwards to the saved procedure so the throw goes on as before.
    previousRaise(registers, object, type, destructor);
}

void WatchReRaise(void* returnAddress, uintptr_t stackPointer) {
    seen.push_back(
        {"reraise", nullptr, rtl::CurrentThrownObject(), reinterpret_cast<uintptr_t>(returnAddress), stackPointer});
    previousReRaise(returnAddress, stackPointer);
}

void WatchEndCatch() {
    void* object = rtl::CurrentThrownObject();
    // lastCatch is set only when there is a current object and this catch end is the one that
    // finishes it.
    seen.push_back({"end catch", nullptr, object, 0, 0, object && rtl::CatchEndsWithObject(object)});
    previousEndCatch();
}

class RaiseHooks : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the list before the watchers go in, so each test sees only its own records.
        seen.clear();
        previousRaise = rtl::RaiseProc;
        previousReRaise = rtl::ReRaiseProc;
        previousEndCatch = rtl::EndCatchProc;
        rtl::RaiseProc = WatchRaise;
        rtl::ReRaiseProc = WatchReRaise;
        rtl::EndCatchProc = WatchEndCatch;
    }
    void TearDown() override {
        rtl::RaiseProc = previousRaise;
        rtl::ReRaiseProc = previousReRaise;
        rtl::EndCatchProc = previousEndCatch;
    }
};

__attribute__((noinline)) void ThrowConvertError() { throw rtl::EConvertError("'x' is not a valid integer value"); }

TEST_F(RaiseHooks, ThrowIsSeenWithItsObjectTypeAndPlace) {
    // The test's own frame address, an upper limit for the stack pointer recorded at the raise.
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    void* caughtObject = nullptr;
    try {
        ThrowConvertError();
    } catch (const rtl::EConvertError& e) {
        caughtObject = const_cast<rtl::EConvertError*>(&e);
        EXPECT_EQ(e.message(), "'x' is not a valid integer value");
    }
    // Exactly two records: the raise, then the end of the one catch.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].what, "raise");
    EXPECT_EQ(*seen[0].type, typeid(rtl::EConvertError));
    EXPECT_EQ(seen[0].object, caughtObject);
    // The raise is inside the throwing routine, on this thread's stack below us.
    const auto routine = reinterpret_cast<uintptr_t>(&ThrowConvertError);
    EXPECT_GT(seen[0].returnAddress, routine);
    // The raise's return address lies inside ThrowConvertError, within 200 bytes of its start.
    EXPECT_LT(seen[0].returnAddress - routine, 200u);
    EXPECT_LT(seen[0].stackPointer, here);
    // The stack pointer lies below the test's frame, within one page of it, and below the thread's
    // stack base.
    EXPECT_GT(seen[0].stackPointer, here - 4096);
    EXPECT_LT(seen[0].stackPointer, base::CurrentStackBounds().base);
    EXPECT_EQ(seen[1].what, "end catch");
    EXPECT_EQ(seen[1].object, caughtObject);
}

// The C++ runtime's own throws are the program's throws too.
TEST_F(RaiseHooks, LibraryThrowsAreSeen) {
    const std::vector<int> empty;
    EXPECT_THROW((void)empty.at(3), std::out_of_range);
    EXPECT_THROW((void)std::stoi("x"), std::invalid_argument);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(*seen[0].type, typeid(std::out_of_range));
    int raises = 0;
    for (const Seen& s : seen) raises += s.what == "raise";
    // Both library calls throw, so exactly two raises are recorded among the end-catch records.
    EXPECT_EQ(raises, 2);
}

TEST_F(RaiseHooks, RethrowIsSeenWithTheSameObject) {
    try {
        try {
            throw std::runtime_error("first");
        } catch (...) {
            throw;
        }
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "first");
    }
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].what, "raise");
    EXPECT_EQ(seen[1].what, "reraise");
    // A bare throw; inside a catch is recorded as a reraise of the same object.
    EXPECT_EQ(seen[1].object, seen[0].object);
    // The inner catch block ends while the object is on its way out, the
    // outer one for good.
    EXPECT_EQ(seen[2].what, "end catch");
    EXPECT_FALSE(seen[2].lastCatch);
    EXPECT_EQ(seen[3].what, "end catch");
    EXPECT_TRUE(seen[3].lastCatch);
    EXPECT_EQ(seen[3].object, seen[0].object);
}

// A copy thrown by std::rethrow_exception, caught inside the catch of the
// original, ends before the original is done with.
TEST_F(RaiseHooks, CatchOfACopyDoesNotEndTheObject) {
    try {
        throw std::runtime_error("original");
    } catch (...) {
        try {
            std::rethrow_exception(std::current_exception());
        } catch (...) {
        }
    }
    // Three records: one raise and two catch ends; only the outer catch end finishes the original
    // object.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].object, seen[0].object);
    EXPECT_FALSE(seen[1].lastCatch);
    EXPECT_TRUE(seen[2].lastCatch);
}

TEST(ThrownObjects, TypeIsFoundInFrontOfTheObject) {
    try {
        throw 42;
    } catch (int& value) {
        // The type is read from the data placed in front of the thrown object, and the current
        // thrown object is the one being handled.
        EXPECT_EQ(*rtl::ThrownTypeOf(&value), typeid(int));
        EXPECT_EQ(rtl::CurrentThrownObject(), &value);
    }
    try {
        throw rtl::EAccessViolation("x");
    } catch (const rtl::Exception& e) {
        // The recorded type is the thrown, most derived type, not the type named in the catch.
        EXPECT_EQ(*rtl::ThrownTypeOf(&e), typeid(rtl::EAccessViolation));
    }
    // Once the catch has ended, no thrown object is current.
    EXPECT_EQ(rtl::CurrentThrownObject(), nullptr);
}

}  // namespace
