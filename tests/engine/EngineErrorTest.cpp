/*
 * Checks that EEngineError keeps its status and engine text, and uses that text as its message. It
 * also checks that the word after the vtable pointer holds a class record naming the class,
 * pointing to itself, giving the instance size and linking to Exception's record.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/EngineError.h"

namespace {

TEST(EngineError, KeepsStatusAndText) {
    engine::EEngineError error(0x2108, "Index is out of date.");
    EXPECT_EQ(error.status(), 0x2108);
    EXPECT_EQ(error.engineText(), "Index is out of date.");
    EXPECT_EQ(error.message(), "Index is out of date.");
}

// A crash reporter reads the class record right after the vtable pointer.
TEST(EngineError, ClassRecordNamesItAndChainsToException) {
    const engine::EEngineError error(0x2701, "Table is busy");
    const rtl::ClassInfo* record;
    // Copies that pointer-sized word out of the object's raw bytes.
    std::memcpy(&record, reinterpret_cast<const char*>(&error) + sizeof(void*), sizeof record);
    EXPECT_EQ(record, &engine::EEngineError::Class);
    EXPECT_EQ(record->self, record);
    EXPECT_STREQ(record->className, "EEngineError");
    EXPECT_EQ(record->instanceSize, sizeof(engine::EEngineError));
    ASSERT_NE(record->parent, nullptr);
    EXPECT_STREQ(record->parent->className, "Exception");
}

}  // namespace
