/*
 * For each offset, asks a reader for unit, routine, line and file, including both "into" outputs.
 */
#include "ReaderAnswers.h"

#include <gtest/gtest.h>

namespace testsupport {

void ExpectReaderAnswers(const faultra::ForeignDebugReader& reader, const std::vector<ReaderAnswer>& answers) {
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.offset);
        // Both outputs start at 99 so a reader that leaves them unset fails against an expected
        // zero.
        uint32_t intoRoutine = 99, intoLine = 99;
        EXPECT_EQ(reader.UnitName(answer.offset), answer.unit);
        EXPECT_EQ(reader.RoutineName(answer.offset, intoRoutine), answer.routine);
        EXPECT_EQ(intoRoutine, answer.intoRoutine);
        EXPECT_EQ(reader.LineNumber(answer.offset, intoLine), answer.line);
        EXPECT_EQ(intoLine, answer.intoLine);
        EXPECT_EQ(reader.SourceFile(answer.offset), answer.file);
    }
}

}  // namespace testsupport
