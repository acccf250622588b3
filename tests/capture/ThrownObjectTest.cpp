/*
 * Checks what the runtime learns about the object in flight during a catch: whether it is a valid
 * thrown object, whether it is reportable or external, its class name and message, and class tests
 * by name. SeenWhileCaught throws a value and asks rtl::CurrentThrownObject from inside
 * catch(...), where the object still exists. The tests cover library exceptions, a standard
 * exception, a plain int, and references that are not thrown objects at all.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <string>

#include "crash/capture/ThrownObject.h"
#include "rtl/Exceptions.h"
#include "rtl/ThrownObjects.h"

namespace {

// What the runtime is told about a thrown object while it is in flight.
struct Seen {
    bool valid, reportable, external;
    std::string className, message;
};

// Takes any type, throws it by value and gathers every answer before the handler ends. After that
// the thrown object is destroyed.
template <class Thrown>
Seen SeenWhileCaught(Thrown thrown) {
    try {
        throw thrown;
    } catch (...) {
        void* object = rtl::CurrentThrownObject();
        return {faultra::IsValidObject(object), faultra::IsReportable(object), faultra::IsExternalException(object),
                faultra::ClassNameOf(object), faultra::MessageOf(object)};
    }
}

TEST(ThrownObject, ClassTestsOnThrownObjects) {
    const Seen convert = SeenWhileCaught(rtl::EConvertError("'x' is not a valid integer value"));
    EXPECT_TRUE(convert.valid);
    EXPECT_TRUE(convert.reportable);
    EXPECT_FALSE(convert.external);
    EXPECT_EQ(convert.className, "EConvertError");
    EXPECT_EQ(convert.message, "'x' is not a valid integer value");

    const Seen violation = SeenWhileCaught(rtl::EAccessViolation("Access violation"));
    EXPECT_TRUE(violation.external);
    EXPECT_EQ(violation.className, "EAccessViolation");

    // EAbort is a valid object but is not reportable.
    const Seen abort = SeenWhileCaught(rtl::EAbort(""));
    EXPECT_TRUE(abort.valid);
    EXPECT_FALSE(abort.reportable);

    const Seen standard = SeenWhileCaught(std::runtime_error("standard"));
    EXPECT_TRUE(standard.reportable);
    EXPECT_EQ(standard.className, "std::runtime_error");
    EXPECT_EQ(standard.message, "standard");

    // A thrown int is reportable. Its class name is "int" and its message is empty.
    const Seen number = SeenWhileCaught(42);
    EXPECT_TRUE(number.reportable);
    EXPECT_EQ(number.className, "int");
    EXPECT_EQ(number.message, "");
}

// A standard exception matches its standard bases by name, with letter case and surrounding spaces
// ignored. A library exception matches only names in its own class chain, so EDivByZero does not
// answer to std::exception.
TEST(ThrownObject, ForeignNamesMatchThroughTheirBases) {
    try {
        throw std::out_of_range("x");
    } catch (...) {
        void* object = rtl::CurrentThrownObject();
        EXPECT_TRUE(faultra::InheritsFrom(object, "std::logic_error"));
        EXPECT_TRUE(faultra::InheritsFrom(object, " exception "));
        EXPECT_FALSE(faultra::InheritsFrom(object, "EExternal"));
    }
    try {
        throw rtl::EDivByZero("x");
    } catch (...) {
        void* object = rtl::CurrentThrownObject();
        EXPECT_TRUE(faultra::InheritsFrom(object, "eintError"));
        EXPECT_FALSE(faultra::InheritsFrom(object, "std::exception")) << "library classes answer to their records";
    }
}

// References that are no thrown objects are never trusted.
TEST(ThrownObject, InvalidReferencesAreNotRead) {
    // Four references are tried: null, the middle of a static buffer, a reserved no-access page
    // and a tiny address. None of them may be read as an object.
    static char plainMemory[256] = {};
    // Reserved with PAGE_NOACCESS, so any read of it would fault. It is released after the loop.
    void* unmapped = VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS);
    for (void* reference : {static_cast<void*>(nullptr), static_cast<void*>(plainMemory + 128), unmapped,
                            reinterpret_cast<void*>(0x10)}) {
        EXPECT_FALSE(faultra::IsValidObject(reference));
        EXPECT_FALSE(faultra::IsReportable(reference));
        EXPECT_EQ(faultra::ClassNameOf(reference), "");
    }
    VirtualFree(unmapped, 0, MEM_RELEASE);
}

}  // namespace
