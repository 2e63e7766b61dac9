/*
 * Builds, once and on first use, a 256-colour palette of a 6 x 6 x 6 cube and 40 extra greys
 * sorted by luma, plus the lookup tables that turn a colour into its palette index, and reduces
 * RGB pictures to rows of those indices. Tables holds the palette with the cube, grey and level
 * tables that IndexIn reads. GetTables shares one read-only instance among every public function
 * here.
 */
#include "halftone.h"

#include <algorithm>
#include <cstdlib>

namespace quorvel {

namespace {

constexpr int kCubeLevels = 6;
constexpr int kGreyLevels = 46; // 6 of them are cube colours

int CubeValue(int level) {
    return level * 51;
}
int GreyValue(int level) {
    // Spreads levels 0..45 evenly over 0..255, rounded: level 9 gives (2295 + 22) / 45 = 51, so
    // levels 0, 9, 18, 27, 36 and 45 are exactly the six cube greys.
    return (level * 255 + 22) / 45;
}

struct Tables {
    std::array<std::uint32_t, 256> palette{};
    std::array<std::uint8_t, 216> cube{};  // by r*36 + g*6 + b, channel levels 0..5
    std::array<std::uint8_t, 256> grey{};  // by grey value
    std::array<std::uint8_t, 256> level{}; // channel value to cube level

    Tables() {
        struct Entry {
            std::uint32_t rgb;
            int cubeSlot; // -1 for the extra greys
        };
        std::vector<Entry> entries;
        for (int r = 0; r < kCubeLevels; ++r)
            for (int g = 0; g < kCubeLevels; ++g)
                for (int b = 0; b < kCubeLevels; ++b) {
                    std::uint32_t rgb = (CubeValue(r) << 16) | (CubeValue(g) << 8) | CubeValue(b);
                    entries.push_back({rgb, r * 36 + g * 6 + b});
                }
        for (int i = 0; i < kGreyLevels; ++i) {
            int v = GreyValue(i);
            // Values rise by more than 5 per level, so exactly those six are skipped, and 216 cube
            // colours plus 40 greys fill the 256 palette slots.
            if (v % 51 == 0) continue; // already in the cube
            entries.push_back({static_cast<std::uint32_t>((v << 16) | (v << 8) | v), -1});
        }
        auto luma = [](std::uint32_t rgb) {
            return 299 * int((rgb >> 16) & 0xFF) + 587 * int((rgb >> 8) & 0xFF) +
                   114 * int(rgb & 0xFF);
        };
        // Sorting by luma puts black at index 0 and white at 255; equal lumas fall back to the RGB
        // value, so the order is fixed.
        std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
            int la = luma(a.rgb), lb = luma(b.rgb);
            return la != lb ? la < lb : a.rgb < b.rgb;
        });
        for (std::size_t i = 0; i < entries.size(); ++i) {
            palette[i] = entries[i].rgb;
            if (entries[i].cubeSlot >= 0) cube[entries[i].cubeSlot] = static_cast<std::uint8_t>(i);
        }
        // Greys are collected in palette order, which for greys is ascending value, so the strict
        // comparison below keeps the darker of two equally near greys.
        std::vector<std::size_t> greys;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            std::uint32_t c = palette[i];
            if (((c >> 16) & 0xFF) == (c & 0xFF) && ((c >> 8) & 0xFF) == (c & 0xFF))
                greys.push_back(i);
        }
        for (int v = 0; v < 256; ++v) {
            // Nearest cube level: 25 gives 50 / 51 = 0, and 26 gives 51 / 51 = 1.
            level[v] = static_cast<std::uint8_t>((v + 25) / 51);
            // Nearest grey of the palette; a tie goes to the darker one.
            std::size_t best = greys.front();
            for (std::size_t i : greys)
                if (std::abs(int(palette[i] & 0xFF) - v) < std::abs(int(palette[best] & 0xFF) - v))
                    best = i;
            grey[v] = static_cast<std::uint8_t>(best);
        }
    }
};

const Tables& GetTables() {
    // A function-local static is built on the first call and then shared read-only.
    static const Tables tables;
    return tables;
}

} // namespace

HalftonePicture::HalftonePicture(int w, int h, std::uint8_t fill)
    : width(w), height(h), stride((w + 15) / 16 * 16),
      bits(static_cast<std::size_t>(stride) * h, 0) {
    for (int y = 0; y < h; ++y) std::fill_n(bits.begin() + std::size_t(y) * stride, w, fill);
}

const std::array<std::uint32_t, 256>& HalftonePalette() {
    return GetTables().palette;
}

namespace {
std::uint8_t IndexIn(const Tables& t, std::uint32_t rgb) {
    const std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // Exact greys use the finer 46-step grey table; other colours are rounded channel by channel,
    // e.g. 0x00FF8000 gives levels 5, 3, 0 and cube slot 5 * 36 + 3 * 6 + 0 = 198.
    if (r == g && g == b) return t.grey[r];
    return t.cube[t.level[r] * 36 + t.level[g] * 6 + t.level[b]];
}
} // namespace

std::uint8_t HalftoneIndex(std::uint32_t rgb) {
    return IndexIn(GetTables(), rgb);
}

void HalftoneIndices(const std::uint32_t* rgb, std::uint8_t* out, int count) {
    // A capture reduces a few hundred pixels at a time: the tables once for all.
    const Tables& t = GetTables();
    for (int i = 0; i < count; ++i) out[i] = IndexIn(t, rgb[i]);
}

HalftonePicture ReduceToHalftone(const platform::RgbImage& picture) {
    // Source rows are read as width contiguous pixels; the white fill is overwritten, and only the
    // zero row padding survives.
    HalftonePicture out(picture.width, picture.height, kHalftoneWhite);
    for (int y = 0; y < picture.height; ++y)
        HalftoneIndices(picture.pixels.data() + std::size_t(y) * picture.width,
                        out.bits.data() + std::size_t(y) * out.stride, picture.width);
    return out;
}

} // namespace quorvel
