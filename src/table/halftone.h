// Our 256-colour halftone palette and the reduction of RGB pictures to it.
// Library pictures and captures go through the same reduction, so equal
// colours always give equal bytes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/desktop.h"

namespace quorvel {

// One byte a pixel, each a palette index. Rows are padded to a multiple of 16
// bytes with zeros so they can be compared 16 bytes at a time.
struct HalftonePicture {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> bits;

    HalftonePicture() = default;
    HalftonePicture(int w, int h, std::uint8_t fill);
    std::uint8_t At(int x, int y) const { return bits[static_cast<std::size_t>(y) * stride + x]; }
    std::uint8_t& At(int x, int y) { return bits[static_cast<std::size_t>(y) * stride + x]; }
    const std::uint8_t* Row(int y) const {
        return bits.data() + static_cast<std::size_t>(y) * stride;
    }
};

// The palette, index by index, as 0x00RRGGBB: a 6 x 6 x 6 colour cube and 40
// further greys, ordered from dark to light (black 0, white 255), so that ink
// on a white card face lies far from white whatever its colour.
const std::array<std::uint32_t, 256>& HalftonePalette();

// Palette index of a 0x00RRGGBB colour: greys go to the nearest of the 46
// greys, other colours to the nearest cube colour channel by channel.
std::uint8_t HalftoneIndex(std::uint32_t rgb);

// Index of white.
inline constexpr std::uint8_t kHalftoneWhite = 255;

// The palette indices of count colours (0x00RRGGBB), into out.
void HalftoneIndices(const std::uint32_t* rgb, std::uint8_t* out, int count);

// Reduces every pixel of an RGB picture.
HalftonePicture ReduceToHalftone(const platform::RgbImage& picture);

} // namespace quorvel
