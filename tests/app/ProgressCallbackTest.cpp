/*
 * Feeds TBDEUtil::ProgressCallback a zeroed progress record for each case, with the percent in its
 * first two bytes and the phase in byte 263. Only type 23 with phase 0, 1, 2 or 8 moves a bar to
 * the percent: the header, indexes, data or rebuild bar in that order. Every other phase or type
 * leaves all four bars at 5, and the callback returns 0 in every case.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/BDEUtil.h"
#include "app/MainForm.h"
#include "rtl/Application.h"

namespace {

struct Positions {
    int header, indexes, data, rebuild;
    bool operator==(const Positions&) const = default;
};

struct ProgressCase {
    int32_t type;
    uint8_t phase;
    uint16_t percent;
    Positions expected;  // bars start at 5 each
};

TEST(ProgressCallback, MovesOnlyTheBarOfTheReportedPhase) {
    rtl::App().initialize();
    app::MainForm = new app::TMainForm();
    const ProgressCase cases[] = {
        {23, 0, 40, {40, 5, 5, 5}},  {23, 1, 100, {5, 100, 5, 5}}, {23, 2, 0, {5, 5, 0, 5}},
        {23, 8, 77, {5, 5, 5, 77}},  {23, 3, 50, {5, 5, 5, 5}},    {23, 7, 50, {5, 5, 5, 5}},
        {23, 9, 50, {5, 5, 5, 5}},   {23, 255, 50, {5, 5, 5, 5}},  {22, 0, 50, {5, 5, 5, 5}},
        {0, 8, 50, {5, 5, 5, 5}},
    };
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " phase " << int(c.phase));
        for (auto* bar : {app::MainForm->PBHeader, app::MainForm->PBIndexes, app::MainForm->PBData,
                          app::MainForm->PBRebuild})
            bar->setPosition(5);
        uint8_t record[app::TBDEUtil::kProgressInfoSize] = {};
        std::memcpy(record, &c.percent, 2);
        // Byte 260 is nonzero, so a phase read as a whole 4-byte value would not equal c.phase.
        record[260] = 0x55;  // only the top byte of the phase code counts
        record[263] = c.phase;
        EXPECT_EQ(app::TBDEUtil::ProgressCallback(c.type, 0, record), 0);
        const Positions seen{app::MainForm->PBHeader->position(), app::MainForm->PBIndexes->position(),
                             app::MainForm->PBData->position(), app::MainForm->PBRebuild->position()};
        EXPECT_TRUE(seen == c.expected) << seen.header << " " << seen.indexes << " " << seen.data << " "
                                        << seen.rebuild;
    }
    delete app::MainForm;
    app::MainForm = nullptr;
}

}  // namespace
