/*
 * Writes each line entry of a walk as one tab-separated row to a file per test, named after its
 * suite and test, in a folder beside the test program. The constructor truncates that file, each
 * row is flushed once written, and count_ counts the rows.
 */
#include "LineEntryDump.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

#include "crash/debuginfo/modules/ModuleInfo.h"

namespace faultra::testing {
namespace {

std::string DumpPath() {
    char program[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string folder = program;
    folder = folder.substr(0, folder.find_last_of('\\')) + "\\stack-entries";
    CreateDirectoryA(folder.c_str(), nullptr);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return folder + "\\" + test->test_suite_name() + "." + test->name() + ".tsv";
}

}  // namespace

LineEntryDump::LineEntryDump() : out_(DumpPath(), std::ios::binary | std::ios::trunc) {}

void LineEntryDump::add(const TFaultraStackEntry& entry) {
    // The offset needs the module's instance, so entries without a module are skipped along with
    // those of other kinds.
    if (entry.Kind != kKindLine || !entry.Module) return;
    char offset[16];
    // For example, 0x401234 in a module at 0x400000 is written as 1234.
    std::snprintf(offset, sizeof offset, "%X", entry.CodeAddress - entry.Module->Instance);
    out_ << entry.Module->FilePath << '\t' << offset << '\t' << entry.UnitFile.str() << '\t' << entry.OwnerClass.str()
         << '\t' << entry.Routine.str() << '\t' << entry.SourceLine << '\n';
    out_.flush();
    ++count_;
}

void LineEntryDump::add(const TFaultraStackList& list) {
    for (size_t i = 0; i < list.count(); ++i) add(list[i]);
}

}  // namespace faultra::testing
