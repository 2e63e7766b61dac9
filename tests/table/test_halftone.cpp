/*
 * Checks the 256-colour halftone palette, the mapping of any RGB colour to its nearest palette
 * index, and the reduction of an RGB image to a picture of palette indices with padded rows. The
 * index and reduction tests read their results back through the palette, so they depend on its
 * layout from black at index 0 to white at 255.
 */
#include <gtest/gtest.h>

#include <set>

#include "table/halftone.h"

namespace quorvel {
namespace {

TEST(HalftonePalette, HoldsTwoHundredFiftySixDistinctColoursFromBlackToWhite) {
    const auto& palette = HalftonePalette();
    std::set<std::uint32_t> distinct(palette.begin(), palette.end());
    EXPECT_EQ(distinct.size(), 256u);
    EXPECT_EQ(palette[0], 0x000000u);
    EXPECT_EQ(palette[255], 0xFFFFFFu);
    EXPECT_EQ(palette[kHalftoneWhite], 0xFFFFFFu);
}

TEST(HalftoneIndex, MapsEveryPaletteColourToItsOwnIndex) {
    const auto& palette = HalftonePalette();
    // Each palette colour must map back to its own index, which also shows the palette holds no
    // duplicates that would make the lookup ambiguous.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(HalftoneIndex(palette[i]), i) << std::hex << palette[i];
}

TEST(HalftoneIndex, MapsOtherColoursToTheNearestPaletteColour) {
    const auto& palette = HalftonePalette();
    struct Case {
        std::uint32_t colour;
        std::uint32_t expected;
    };
    // Near-grey colours snap to the grey ramp, while the last two cases snap to the colour cube.
    const Case cases[] = {
        {0xFEFEFE, 0xFFFFFF},                       // near-white grey
        {0x010101, 0x000000}, {0xC80505, 0xCC0000}, // a red off the cube
        {0x1A1A1A, 0x1C1C1C},                       // between greys 17 and 1C, nearer 1C
        {0x00FF01, 0x00FF00}, {0x7F8081, 0x669999}, // not a grey: cube, channel by channel
    };
    for (const Case& c : cases)
        EXPECT_EQ(palette[HalftoneIndex(c.colour)], c.expected) << std::hex << c.colour;
}

TEST(ReduceToHalftone, KeepsTheSizeAndPadsRowsWithZeros) {
    platform::RgbImage rgb(14, 3, 0xFFFFFF);
    rgb.At(13, 2) = 0x000000;
    HalftonePicture picture = ReduceToHalftone(rgb);
    ASSERT_EQ(picture.width, 14);
    ASSERT_EQ(picture.height, 3);
    // Width 14 rounds up to a stride of 16, and the two padding bytes in every row must be zero
    // rather than the fill colour.
    ASSERT_EQ(picture.stride, 16);
    EXPECT_EQ(picture.At(0, 0), kHalftoneWhite);
    // The black pixel in the last column of the last row must map to index 0, so that pixel is
    // converted and not lost to padding.
    EXPECT_EQ(picture.At(13, 2), 0);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(picture.Row(y)[14], 0);
        EXPECT_EQ(picture.Row(y)[15], 0);
    }
}

} // namespace
} // namespace quorvel
