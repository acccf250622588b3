/*
 * Checks the class records of the library's exception classes. Each record points to itself and
 * carries its class name, its instance size and its parent's record. The record sits right after
 * the vtable pointer in every object, so code reading raw memory can find an object's class. The
 * tests also cover name-based inheritance checks, including records made outside the library, I/O
 * error messages by code, and ExceptionMessage for thrown values of any type.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "rtl/Exceptions.h"

namespace {

using rtl::ClassInfo;

// What a crash reporter sees: the record pointer right after the vtable.
const ClassInfo* RecordAtRawOffset(const void* object) {
    const ClassInfo* record;
    // Copies the pointer-sized field one pointer past the object's start from raw bytes, so no
    // alignment or type of the object is assumed.
    std::memcpy(&record, static_cast<const char*>(object) + sizeof(void*), sizeof record);
    return record;
}

// Expected class name, parent name (null for the root), the record to check, and the sizeof of the
// matching class.
struct ClassCase {
    const char* name;
    const char* parent;
    const ClassInfo* info;
    size_t size;
};

TEST(ExceptionClasses, RecordsPointAtThemselvesAndChainToException) {
    const ClassCase cases[] = {
        {"Exception", nullptr, &rtl::Exception::Class, sizeof(rtl::Exception)},
        {"EAbort", "Exception", &rtl::EAbort::Class, sizeof(rtl::EAbort)},
        {"EExternal", "Exception", &rtl::EExternal::Class, sizeof(rtl::EExternal)},
        {"EAccessViolation", "EExternal", &rtl::EAccessViolation::Class, sizeof(rtl::EAccessViolation)},
        {"EStackOverflow", "EExternal", &rtl::EStackOverflow::Class, sizeof(rtl::EStackOverflow)},
        {"EIntError", "EExternal", &rtl::EIntError::Class, sizeof(rtl::EIntError)},
        {"EDivByZero", "EIntError", &rtl::EDivByZero::Class, sizeof(rtl::EDivByZero)},
        {"EZeroDivide", "EMathError", &rtl::EZeroDivide::Class, sizeof(rtl::EZeroDivide)},
        {"EExternalException", "EExternal", &rtl::EExternalException::Class, sizeof(rtl::EExternalException)},
        {"EInOutError", "Exception", &rtl::EInOutError::Class, sizeof(rtl::EInOutError)},
        {"EConvertError", "Exception", &rtl::EConvertError::Class, sizeof(rtl::EConvertError)},
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A record's self field must hold the record's own address.
        EXPECT_EQ(c.info->self, c.info);
        EXPECT_STREQ(c.info->className, c.name);
        EXPECT_EQ(c.info->instanceSize, c.size);
        if (c.parent) {
            ASSERT_NE(c.info->parent, nullptr);
            EXPECT_STREQ(c.info->parent->className, c.parent);
        } else {
            // Only the root class has no parent record.
            EXPECT_EQ(c.info->parent, nullptr);
        }
    }
}

TEST(ExceptionClasses, ObjectCarriesMostDerivedRecordAtFixedOffset) {
    rtl::EAccessViolation violation("Access violation");
    rtl::EInOutError io(3);
    // The record at the fixed offset belongs to the object's most derived class, not to any base.
    EXPECT_EQ(RecordAtRawOffset(&violation), &rtl::EAccessViolation::Class);
    EXPECT_EQ(RecordAtRawOffset(&io), &rtl::EInOutError::Class);
    EXPECT_STREQ(violation.className(), "EAccessViolation");

    // Caught through a base reference, the record still names the real class.
    try {
        throw rtl::EStackOverflow("Stack overflow");
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.classInfo(), &rtl::EStackOverflow::Class);
        EXPECT_EQ(e.message(), "Stack overflow");
        EXPECT_STREQ(e.what(), "Stack overflow");
    }
}

TEST(ExceptionClasses, InheritsFromComparesTrimmedUpperCasedNamesUpTheChain) {
    rtl::EAccessViolation violation("x");
    EXPECT_TRUE(violation.inheritsFrom("EAccessViolation"));
    // Names are trimmed and compared without case, as whole names only, up the parent chain:
    // "EAccess" is just a prefix and fails, and an empty name fails.
    EXPECT_TRUE(violation.inheritsFrom("eexternal"));
    EXPECT_TRUE(violation.inheritsFrom("  Exception "));
    EXPECT_FALSE(violation.inheritsFrom("EAbort"));
    EXPECT_FALSE(violation.inheritsFrom("EAccess"));
    EXPECT_FALSE(violation.inheritsFrom(""));

    // A record of the same name from elsewhere (another module) matches.
    const ClassInfo foreignRoot = {&foreignRoot, "EXCEPTION", nullptr, 12};
    const ClassInfo foreignAbort = {&foreignAbort, "EAbort", &foreignRoot, 12};
    EXPECT_TRUE(rtl::InheritsFrom(&foreignAbort, "eabort"));
    EXPECT_TRUE(rtl::InheritsFrom(&foreignAbort, "Exception"));
    EXPECT_FALSE(rtl::InheritsFrom(&foreignAbort, "EExternal"));
    // A null record inherits from nothing.
    EXPECT_FALSE(rtl::InheritsFrom(nullptr, "Exception"));
}

TEST(ExceptionClasses, InOutErrorMessagesFollowTheErrorCode) {
    // Known codes give fixed texts, and any other code gives "I/O error " followed by the number,
    // including 0.
    const std::pair<uint32_t, const char*> cases[] = {
        {2, "File not found"},  {3, "Invalid filename"}, {4, "Too many open files"},
        {5, "File access denied"}, {100, "Read beyond end of file"}, {101, "Disk full"},
        {106, "Invalid numeric input"}, {32, "I/O error 32"}, {0, "I/O error 0"},
    };
    for (const auto& [code, text] : cases) {
        rtl::EInOutError error(code);
        EXPECT_EQ(error.errorCode(), code);
        EXPECT_EQ(error.message(), text);
    }
}

TEST(ExceptionClasses, ExceptionMessageOfAnyThrownValue) {
    // Runs the thrower and returns the message of whatever it threw, or "not thrown" if it
    // returned.
    auto capture = [](auto thrower) {
        try {
            thrower();
        } catch (...) {
            return rtl::ExceptionMessage(std::current_exception());
        }
        return std::string("not thrown");
    };
    EXPECT_EQ(capture([] { throw rtl::EConvertError("'x' is not a valid integer value"); }),
              "'x' is not a valid integer value");
    EXPECT_EQ(capture([] { throw std::out_of_range("vector::_M_range_check"); }), "vector::_M_range_check");
    // A standard exception gives its what() text; a value that is not an exception, such as an
    // int, gives a fixed text.
    EXPECT_EQ(capture([] { throw 42; }), "Unknown error message.");
}

}  // namespace
