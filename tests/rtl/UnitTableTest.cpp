/*
 * Checks the order in which units are started and stopped around a body. Each init and fin
 * function appends a marker to one shared journal, so the expected journal string records both the
 * calls and their order. The tests cover several cases: a body that returns, a body that throws,
 * an init that throws, and the two halves called separately.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "rtl/UnitTable.h"

namespace {

// The tests share this journal, so each test clears it before it runs the units.
std::string journal;

void InitA() { journal += "+A"; }
void FinA() { journal += "-A"; }
void InitB() { journal += "+B"; }
void FinB() { journal += "-B"; }
void InitC() { journal += "+C"; }
void FinC() { journal += "-C"; }
void InitFails() {
    journal += "+X";
    throw std::runtime_error("unit failed");
}
void FinNeverRuns() { journal += "-X"; }

TEST(UnitTable, InitializesInOrderAndFinalizesInReverse) {
    // B has no init but still finalizes, and C has no fin. The trace is therefore +A, then +C,
    // then the body, then -B, then -A; C adds nothing at the end.
    const rtl::Unit units[] = {{"A", InitA, FinA}, {"B", nullptr, FinB}, {"C", InitC, nullptr}};
    journal.clear();
    rtl::RunWithUnits(units, [] { journal += " body "; });
    EXPECT_EQ(journal, "+A+C body -B-A");
}

TEST(UnitTable, FailingBodyStillFinalizesEveryUnitThenRethrows) {
    const rtl::Unit units[] = {{"A", InitA, FinA}, {"B", InitB, FinB}};
    journal.clear();
    EXPECT_THROW(rtl::RunWithUnits(units, [] { throw std::logic_error("body"); }), std::logic_error);
    EXPECT_EQ(journal, "+A+B-B-A");
}

TEST(UnitTable, FailingInitializationFinalizesOnlyTheUnitsBeforeIt) {
    // X throws during its own init, so its fin is skipped and C is never reached. Only A, which
    // finished starting, is finalized.
    const rtl::Unit units[] = {{"A", InitA, FinA}, {"X", InitFails, FinNeverRuns}, {"C", InitC, FinC}};
    journal.clear();
    bool bodyRan = false;
    EXPECT_THROW(rtl::RunWithUnits(units, [&] { bodyRan = true; }), std::runtime_error);
    EXPECT_FALSE(bodyRan);
    EXPECT_EQ(journal, "+A+X-A");
}

// The same rules hold when a library calls InitializeUnits and FinalizeUnits itself. A failed
// InitializeUnits undoes the units it had already started before it rethrows.
TEST(UnitTable, HalvesAsALibraryUsesThem) {
    const rtl::Unit units[] = {{"A", InitA, FinA}, {"B", InitB, FinB}};
    journal.clear();
    rtl::InitializeUnits(units, 2);
    journal += " serving ";
    rtl::FinalizeUnits(units, 2);
    EXPECT_EQ(journal, "+A+B serving -B-A");

    const rtl::Unit failing[] = {{"A", InitA, FinA}, {"X", InitFails, FinNeverRuns}};
    journal.clear();
    EXPECT_THROW(rtl::InitializeUnits(failing, 2), std::runtime_error);
    EXPECT_EQ(journal, "+A+X-A");
}

}  // namespace
