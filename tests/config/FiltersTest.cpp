/*
 * Checks how module options pick an exception filter. FindMatchingFilter returns the index of the
 * first enabled filter whose class name matches the error or one of its bases and whose error kind
 * allows the handled state, or -1 if none does. The tests cover library exceptions, a foreign
 * class with two bases matched through its RTTI names, and ActiveX exceptions matched only by the
 * names they list. Errors are passed either as an exception_ptr or as a type plus object. A last
 * test shows that list edits notify the owner and that copies are deep.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "crash/config/ActiveXException.h"
#include "crash/config/ModuleOptions.h"

using namespace faultra;

namespace {

// A second polymorphic base, so matching must reach past the first base too.
struct Reportable {
    virtual ~Reportable() = default;
};
// A foreign exception with two bases: matched through its RTTI.
struct DiskFull : std::runtime_error, Reportable {
    DiskFull() : std::runtime_error("disk full") {}
};

// Only the enabled flag, class name and error kind vary. The remaining filter fields are fixed.
TFaultraExceptionFilter Filter(const char* className, uint8_t errorKind = 0, bool enabled = true) {
    return {enabled, className, "", errorKind, 1, 2, 0};
}

TEST(Filters, FirstEnabledMatchingFilterWins) {
    const auto accessViolation = std::make_exception_ptr(rtl::EAccessViolation("av"));
    const auto diskFull = std::make_exception_ptr(DiskFull());
    const auto activeX =
        std::make_exception_ptr(TActiveXException("ole", {"EOleSysError", "EOleException"}));
    // From these cases: kind 0 matches in either state, kind 1 only when handled, kind 2 only when
    // unhandled, and kind 3 never for a class match, though it does match a listed ActiveX name.
    // Library names match in any case and trimmed, ActiveX names only exactly, and the library
    // root "Exception" never matches a foreign error.
    const struct {
        const char* name;
        std::vector<TFaultraExceptionFilter> filters;
        std::exception_ptr error;
        bool handled;
        int expected;
    } cases[] = {
        {"no filters", {}, accessViolation, false, -1},
        {"two for one class", {Filter("EAccessViolation"), Filter("EAccessViolation")}, accessViolation, false, 0},
        {"disabled first", {Filter("EAccessViolation", 0, false), Filter("EAccessViolation")}, accessViolation, false, 1},
        {"base class", {Filter("EConvertError"), Filter("EExternal")}, accessViolation, false, 1},
        {"root class", {Filter("Exception")}, accessViolation, false, 0},
        {"any case, trimmed", {Filter(" eaccessviolation ")}, accessViolation, false, 0},
        {"derived class does not match base error",
         {Filter("EAccessViolation")}, std::make_exception_ptr(rtl::EExternal("x")), false, -1},
        {"kind 1, handled", {Filter("EExternal", 1)}, accessViolation, true, 0},
        {"kind 1, unhandled", {Filter("EExternal", 1)}, accessViolation, false, -1},
        {"kind 2, handled", {Filter("EExternal", 2)}, accessViolation, true, -1},
        {"kind 2, unhandled", {Filter("EExternal", 2)}, accessViolation, false, 0},
        {"kind 3 never", {Filter("EExternal", 3), Filter("EExternal", 3)}, accessViolation, true, -1},
        {"foreign class", {Filter("DiskFull")}, diskFull, false, 0},
        {"foreign plain base", {Filter("runtime_error")}, diskFull, false, 0},
        {"foreign, qualified", {Filter("(anonymous namespace)::DiskFull")}, diskFull, false, 0},
        {"foreign base", {Filter("std::exception")}, diskFull, false, 0},
        {"foreign second base", {Filter("(anonymous namespace)::Reportable")}, diskFull, false, 0},
        {"rtl filter, foreign error", {Filter("Exception")}, diskFull, false, -1},
        {"activex listed name", {Filter("EOleException", 3)}, activeX, false, 0},
        {"activex exact only", {Filter("eoleexception"), Filter("Exception")}, activeX, false, -1},
        {"no error", {Filter("Exception")}, nullptr, false, -1},
    };
    // Fresh options for each case, so no filters are left over from the case before.
    for (const auto& c : cases) {
        TFaultraModuleOptions options("");
        for (const auto& filter : c.filters) options.Filters().Add(filter);
        EXPECT_EQ(options.Filters().FindMatchingFilter(c.error, c.handled), c.expected) << c.name;
    }
}

TEST(Filters, ErrorSeenInPlaceAsARaiseHookHasIt) {
    TFaultraModuleOptions options("");
    options.Filters().Add(Filter("(anonymous namespace)::Reportable"));
    options.Filters().Add(Filter("EExternal"));
    options.Filters().Add(Filter("EOleException"));
    const rtl::EAccessViolation accessViolation("av");
    const DiskFull diskFull;
    const TActiveXException activeX("ole", {"EOleException"});
    // This form takes the type_info and the object directly. Each error gets the index of its own
    // filter: 1, 0 and 2, and null gives -1.
    EXPECT_EQ(options.Filters().FindMatchingFilter(&typeid(accessViolation), &accessViolation, false), 1);
    EXPECT_EQ(options.Filters().FindMatchingFilter(&typeid(diskFull), &diskFull, false), 0);
    EXPECT_EQ(options.Filters().FindMatchingFilter(&typeid(activeX), &activeX, false), 2);
    EXPECT_EQ(options.Filters().FindMatchingFilter(nullptr, nullptr, false), -1);
}

TEST(Filters, ListChangesNotifyTheOwnerAndCopiesAreDeep) {
    // Publish is overridden to count notifications. Two adds and one delete make 3. The failed
    // Delete(5) throws out_of_range without publishing.
    struct Counting : TFaultraModuleOptions {
        Counting() : TFaultraModuleOptions("") {}
        void Publish() override { ++publications; }
        int publications = 0;
    } options;
    SetRuntimeHostModule(0);
    EXPECT_EQ(options.Filters().Add(Filter("A")), 0);
    EXPECT_EQ(options.Filters().Add(Filter("B")), 1);
    options.Filters().Delete(0);
    EXPECT_EQ(options.Filters().Items(0).ClassName, "B");
    EXPECT_THROW(options.Filters().Delete(5), std::out_of_range);
    EXPECT_EQ(options.publications, 3);

    TFaultraModuleOptions other("");
    other.Filters().Add(Filter("X"));
    // CopyFrom replaces the target's list, so X is gone. Clearing the source afterwards leaves the
    // copy intact, which shows the copy is deep.
    other.Filters().CopyFrom(options.Filters());
    options.Filters().Clear();
    ASSERT_EQ(other.Filters().Count(), 1);
    EXPECT_EQ(other.Filters().Items(0).ClassName, "B");
}

}  // namespace
