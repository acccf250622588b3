/*
 * Checks the palette built by adding pixels to an octree. A few distinct colours each keep an
 * exact entry, in tree order, and the remaining entries stay black. Thousands of colours merge
 * into between 201 and 256 non-black averages, and one colour added many times takes a single
 * entry.
 */
#include "crash/report/screenshot/OctreePalette.h"

#include <gtest/gtest.h>

namespace faultra {
namespace {

TEST(OctreePalette, FewColoursComeFirstInTreeOrderThenBlack) {
    TOctreePalette octree;
    // Child order puts a set top bit of red before green before blue.
    for (int repeat = 0; repeat < 3; ++repeat) {
        octree.Add(200, 10, 10);
        octree.Add(10, 10, 200);
        octree.Add(10, 200, 10);
    }
    const auto colours = octree.Colours();
    // Each colour sets the top bit of a different channel, so the blue one comes first.
    EXPECT_EQ(colours[0], (TPaletteColour{10, 10, 200}));
    EXPECT_EQ(colours[1], (TPaletteColour{10, 200, 10}));
    EXPECT_EQ(colours[2], (TPaletteColour{200, 10, 10}));
    for (size_t i = 3; i < colours.size(); ++i) EXPECT_EQ(colours[i], TPaletteColour{}) << i;
}

TEST(OctreePalette, ManyColoursAreMergedIntoAveragesOfTheirNeighbours) {
    TOctreePalette octree;
    // 4096 greys and reds: every merged leaf averages close neighbours.
    for (int value = 0; value < 4096; ++value)
        octree.Add(static_cast<uint8_t>(value & 255), static_cast<uint8_t>(value >> 4), 0);
    const auto colours = octree.Colours();
    int used = 0;
    for (const TPaletteColour& colour : colours) {
        EXPECT_EQ(colour.blue, 0);
        if (colour.red != 0 || colour.green != 0) ++used;
    }
    EXPECT_GT(used, 200);
    EXPECT_LE(used, 256);
}

TEST(OctreePalette, OnePixelOfManyCountsAsOneColour) {
    TOctreePalette octree;
    for (int i = 0; i < 100000; ++i) octree.Add(255, 255, 255);
    EXPECT_EQ(octree.Colours()[0], (TPaletteColour{255, 255, 255}));
    EXPECT_EQ(octree.Colours()[1], TPaletteColour{});
}

}  // namespace
}  // namespace faultra
