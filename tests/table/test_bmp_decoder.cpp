/*
 * Tests DecodeBitmap against bitmap files built byte by byte. Bmp describes the headers, palette,
 * masks and pixels, Build lays them out little-endian through Writer, and WithNoise, Colours and
 * Rle fill in the data. Pinned cases check exact pixels, and bad files must throw a BitmapError
 * whose message names the cause. When QUORVEL_TEST_WITH_QT is defined, SameAsQt compares every
 * pixel with Qt's reader across header sizes, depths, run-length streams and files Qt saves. Each
 * prefix of a good file, and each copy with one byte changed, must then either throw or decode
 * exactly as Qt does.
 */
#include <gtest/gtest.h>

// Where Qt is at hand, its own reader is the reference for every pixel.
#ifdef QUORVEL_TEST_WITH_QT
#include <QBuffer>
#include <QImage>
#endif

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "table/bmp_decoder.h"

namespace quorvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Values written into the header's compression field.
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3;

// Little-endian output, as bitmap files are written.
struct Writer {
    Bytes bytes;
    // Only the low byte of v is kept, which is what lets U16 and U32 build on U8 by shifting.
    Writer& U8(std::uint32_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Writer& U16(std::uint32_t v) { return U8(v).U8(v >> 8); }
    Writer& U32(std::uint32_t v) { return U16(v).U16(v >> 16); }
    Writer& Append(const Bytes& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
};

// What goes into a test bitmap file; Build lays it out.
struct Bmp {
    // 40 is the common info header, 12 selects the short layout with 16-bit fields, and 108 or
    // more puts the masks inside the header.
    std::uint32_t headerSize = 40;
    std::int32_t width = 4;
    std::int32_t height = 2; // negative: top row first
    std::uint32_t planes = 1;
    std::uint32_t bits = 8;
    std::uint32_t compression = kRgb;
    // Written as is, whatever palette.size() holds, so a test can make the two disagree.
    std::int32_t coloursUsed = 0;
    std::vector<std::uint32_t> palette = {}; // 0xRRGGBB
    // Red, green, blue (and alpha): inside a V4 or V5 header, otherwise after the header.
    std::vector<std::uint32_t> masks = {};
    Bytes pixels = {};
    std::int64_t offset = -1; // of the pixels; -1 puts them right after the palette
};

// Lays out the 14-byte file header, the info header, then masks and palette, then an optional gap,
// then the pixels.
Bytes Build(const Bmp& b) {
    Writer info;
    info.U32(b.headerSize);
    if (b.headerSize == 12) {
        // Each field keeps only its low 16 bits here, so a height of -2 is written as 0xFFFE.
        info.U16(b.width).U16(b.height).U16(b.planes).U16(b.bits);
    } else {
        info.U32(b.width).U32(b.height).U16(b.planes).U16(b.bits).U32(b.compression);
        // The image-size field is the pixel byte count, and both resolution fields are written as
        // 2835.
        info.U32(static_cast<std::uint32_t>(b.pixels.size())).U32(2835).U32(2835);
        // Colours used, then a colours-important field of 0.
        info.U32(b.coloursUsed).U32(0);
        // Headers of 108 bytes or more carry four mask slots, and slots with no mask given are
        // written as 0.
        if (b.headerSize >= 108)
            for (std::size_t i = 0; i < 4; ++i) info.U32(i < b.masks.size() ? b.masks[i] : 0);
        // Pads the header with zeros up to headerSize, so a 64-byte header gets 24 zero bytes
        // after the 40 written, and a 108-byte one gets 52 after its 56.
        info.bytes.resize(b.headerSize, 0);
    }
    Writer tables;
    // With a smaller header, the masks follow it directly and come before the palette.
    if (b.headerSize < 108)
        for (std::uint32_t m : b.masks) tables.U32(m);
    // Palette entries are stored blue, green, red; only the 12-byte layout drops the fourth byte,
    // so its entries take 3 bytes instead of 4.
    for (std::uint32_t c : b.palette) {
        tables.U8(c).U8(c >> 8).U8(c >> 16);
        if (b.headerSize != 12) tables.U8(0);
    }
    // 14 is the file header. For the default 8-bit file with 256 colours, start = 14 + 40 + 1024 =
    // 1078.
    const std::int64_t start = 14 + info.bytes.size() + tables.bytes.size();
    const std::int64_t offset = b.offset < 0 ? start : b.offset;
    Writer file;
    // The size field counts start plus the pixels, so any gap before the pixels is left out of it.
    file.U8('B').U8('M').U32(static_cast<std::uint32_t>(start + b.pixels.size()));
    file.U32(0).U32(static_cast<std::uint32_t>(offset)).Append(info.bytes).Append(tables.bytes);
    // Only an offset beyond start changes the layout; a smaller one changes just the header field
    // while the pixels stay right after the tables, as the bad-offset cases need.
    if (offset > start) file.bytes.resize(offset, 0xEE); // a gap the pixels skip
    return file.Append(b.pixels).bytes;
}

// Deterministic bytes that reach every value.
Bytes Noise(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    Bytes out(n);
    // The top 8 bits of each 32-bit draw become one byte.
    for (auto& byte : out) byte = static_cast<std::uint8_t>(random() >> 24);
    return out;
}

std::vector<std::uint32_t> Colours(std::size_t n, unsigned seed = 7) {
    const Bytes noise = Noise(3 * n, seed);
    std::vector<std::uint32_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = noise[3 * i] << 16 | noise[3 * i + 1] << 8 | noise[3 * i + 2];
    return out;
}

// Uncompressed pixels of the picture b describes, random in every bit.
Bmp WithNoise(Bmp b, unsigned seed = 1) {
    // Rows are padded to a multiple of 4 bytes: width 5 at 8 bits gives (40 + 31) / 32 * 4 = 8
    // bytes.
    const std::size_t rowBytes = (std::size_t(b.width) * b.bits + 31) / 32 * 4;
    // A negative, top-down height still counts its magnitude in rows.
    b.pixels = Noise(rowBytes * (b.height < 0 ? -b.height : b.height), seed);
    return b;
}

#ifdef QUORVEL_TEST_WITH_QT
// Keeps Qt's warnings (on indices past the palette, say) out of the test output.
struct QuietQt {
    // The no-op handler stays installed for the object's lifetime, and the destructor puts the
    // previous one back.
    QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    ~QuietQt() { qInstallMessageHandler(previous); }
};

std::optional<QImage> QtDecode(const Bytes& file) {
    const QuietQt quiet;
    // The format is given as "BMP", so Qt does not have to guess it from the bytes.
    QImage image = QImage::fromData(file.data(), static_cast<int>(file.size()), "BMP");
    if (image.isNull()) return std::nullopt;
    return image;
}

::testing::AssertionResult SameAsQt(const Bytes& file) {
    const QuietQt quiet;
    const std::optional<QImage> qt = QtDecode(file);
    if (!qt) return ::testing::AssertionFailure() << "Qt does not read it";
    platform::RgbImage ours;
    try {
        // A BitmapError becomes a failed assertion carrying its message, so a file Qt reads but
        // ours rejects is reported instead of thrown.
        ours = DecodeBitmap(file);
    } catch (const BitmapError& e) {
        return ::testing::AssertionFailure() << e.what();
    }
    // The sizes are compared first, so the pixel loop below never indexes outside either image.
    if (ours.width != qt->width() || ours.height != qt->height())
        return ::testing::AssertionFailure() << "size " << ours.width << " x " << ours.height
                                             << ", Qt " << qt->width() << " x " << qt->height();
    // Qt's pixel carries alpha in its top byte, so only the low 24 bits are compared.
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x)
            if (ours.At(x, y) != (qt->pixel(x, y) & 0xFFFFFFu))
                return ::testing::AssertionFailure()
                       << std::hex << "at (" << x << ", " << y << ") " << ours.At(x, y) << ", Qt "
                       << (qt->pixel(x, y) & 0xFFFFFFu);
    return ::testing::AssertionSuccess();
}

#endif

// Returns the message of the BitmapError that DecodeBitmap throws, or "(no error)" when it accepts
// the file; other exceptions pass through.
std::string DecodeError(const Bytes& file) {
    try {
        DecodeBitmap(file);
    } catch (const BitmapError& e) {
        return e.what();
    }
    return "(no error)";
}

struct Case {
    const char* name;
    Bmp bmp;
};

TEST(DecodeBitmap, PinsOrientationScalingAndColoursPastThePalette) {
    struct Pinned {
        const char* name;
        Bmp bmp;
        std::vector<std::uint32_t> pixels; // top row first
    };
    // Each 1-pixel 8-bit row is padded to 4 bytes, so the pixels are index 0 then index 1. For
    // 5-5-5, the bytes FF 7F read as 0x7FFF, giving 31 in every channel and 31 << 3 = 248 = 0xF8;
    // 21 04 read as 0x0421, giving 1 in each channel and 8.
    const Pinned cases[] = {
        {"bottom-up: the first row in the file is the lowest",
         {.width = 1,
          .height = 2,
          .coloursUsed = 2,
          .palette = {0x112233, 0x445566},
          .pixels = {0, 0, 0, 0, 1, 0, 0, 0}},
         {0x445566, 0x112233}},
        {"top-down",
         {.width = 1,
          .height = -2,
          .coloursUsed = 2,
          .palette = {0x112233, 0x445566},
          .pixels = {0, 0, 0, 0, 1, 0, 0, 0}},
         {0x112233, 0x445566}},
        {"index past the palette is black",
         {.width = 2, .height = 1, .coloursUsed = 1, .palette = {0x112233}, .pixels = {0, 9, 0, 0}},
         {0x112233, 0x000000}},
        {"5-5-5 channels scale to 0..248",
         {.width = 2, .height = 1, .bits = 16, .pixels = {0xFF, 0x7F, 0x21, 0x04}},
         {0xF8F8F8, 0x080808}},
        {"5-6-5 green scales to 0..252",
         {.width = 1,
          .height = 1,
          .bits = 16,
          .compression = kBitfields,
          .masks = {0xF800, 0x07E0, 0x001F},
          .pixels = {0xFF, 0xFF, 0, 0}},
         {0xF8FCF8}},
    };
    for (const Pinned& c : cases) {
        SCOPED_TRACE(c.name);
        // Expected pixels are top row first, whichever way the file stores its rows.
        const platform::RgbImage image = DecodeBitmap(Build(c.bmp));
        EXPECT_EQ(image.pixels, c.pixels);
#ifdef QUORVEL_TEST_WITH_QT
        EXPECT_TRUE(SameAsQt(Build(c.bmp)));
#endif
    }
}

#ifdef QUORVEL_TEST_WITH_QT
TEST(DecodeBitmap, GivesQtsPixelsForEveryHeaderAndDepth) {
    // Colours uses its default seed, so every palette of n colours starts with the same entries.
    const auto palette = [](std::size_t n) { return Colours(n); };
    // Widths such as 13 at 1 bit (2 bytes, padded to 4) make rows end mid-byte or need padding.
    // Several cases list fewer or more colours than the depth allows, so noise indices fall past
    // the palette, and Qt decides the reference pixels.
    const Case cases[] = {
        {"1-bit", WithNoise({.width = 13, .height = 3, .bits = 1, .palette = palette(2)})},
        {"1-bit, white first",
         WithNoise({.width = 9, .height = 2, .bits = 1, .palette = {0xFFFFFF, 0}})},
        {"1-bit, one colour listed",
         WithNoise({.width = 9, .height = 2, .bits = 1, .coloursUsed = 1, .palette = palette(1)})},
        {"1-bit, four colours listed",
         WithNoise({.width = 9, .height = 2, .bits = 1, .coloursUsed = 4, .palette = palette(4)})},
        {"4-bit, odd width",
         WithNoise({.width = 5, .height = 3, .bits = 4, .palette = palette(16)})},
        {"4-bit, six colours listed",
         WithNoise({.width = 7, .height = 3, .bits = 4, .coloursUsed = 6, .palette = palette(6)})},
        {"8-bit", WithNoise({.width = 7, .height = 3, .bits = 8, .palette = palette(256)})},
        {"8-bit, seven colours listed",
         WithNoise({.width = 6, .height = 3, .coloursUsed = 7, .palette = palette(7)})},
        {"8-bit, top-down", WithNoise({.width = 5, .height = -3, .palette = palette(256)})},
        {"8-bit, pixels after a gap",
         WithNoise({.width = 5, .height = 3, .palette = palette(256), .offset = 1100})},
        {"16-bit 5-5-5", WithNoise({.width = 5, .height = 3, .bits = 16})},
        {"16-bit 5-6-5", WithNoise({.width = 5,
                                    .height = 3,
                                    .bits = 16,
                                    .compression = kBitfields,
                                    .masks = {0xF800, 0x07E0, 0x001F}})},
        {"16-bit fields of 1, 3 and 12 bits", WithNoise({.width = 4,
                                                         .height = 2,
                                                         .bits = 16,
                                                         .compression = kBitfields,
                                                         .masks = {0x8000, 0x7000, 0x0FFF}})},
        {"24-bit, padded rows", WithNoise({.width = 3, .height = 4, .bits = 24})},
        {"24-bit, top-down", WithNoise({.width = 3, .height = -4, .bits = 24})},
        {"32-bit", WithNoise({.width = 3, .height = 2, .bits = 32})},
        {"32-bit, masks in another order",
         WithNoise({.width = 3,
                    .height = 2,
                    .bits = 32,
                    .compression = kBitfields,
                    .masks = {0x000000FF, 0xFF000000, 0x0000FF00}})},
        {"32-bit, empty, split, narrow and wide masks",
         WithNoise({.width = 4,
                    .height = 2,
                    .bits = 32,
                    .compression = kBitfields,
                    .masks = {0, 0x0F0F0000, 0x3FF}})},
        {"12-byte header, 1-bit",
         WithNoise({.headerSize = 12, .width = 10, .height = 2, .bits = 1, .palette = palette(2)})},
        {"12-byte header, 4-bit",
         WithNoise({.headerSize = 12, .width = 5, .height = 2, .bits = 4, .palette = palette(16)})},
        {"12-byte header, 8-bit, top-down",
         WithNoise({.headerSize = 12, .width = 5, .height = -2, .palette = palette(256)})},
        {"12-byte header, 24-bit",
         WithNoise({.headerSize = 12, .width = 3, .height = 2, .bits = 24})},
        {"64-byte header, 8-bit", WithNoise({.headerSize = 64, .palette = palette(256)})},
        {"64-byte header, 16-bit masks after it", WithNoise({.headerSize = 64,
                                                             .bits = 16,
                                                             .compression = kBitfields,
                                                             .masks = {0xF800, 0x07E0, 0x001F}})},
        {"108-byte header, 4-bit",
         WithNoise({.headerSize = 108, .width = 5, .bits = 4, .palette = palette(16)})},
        {"108-byte header, 16-bit masks ignored without bit fields",
         WithNoise({.headerSize = 108, .bits = 16, .masks = {0xF800, 0x07E0, 0x001F, 0}})},
        {"124-byte header, 16-bit 4-4-4-4", WithNoise({.headerSize = 124,
                                                       .bits = 16,
                                                       .compression = kBitfields,
                                                       .masks = {0x0F00, 0x00F0, 0x000F, 0xF000}})},
        {"124-byte header, 24-bit", WithNoise({.headerSize = 124, .width = 3, .bits = 24})},
        {"124-byte header, 32-bit with an alpha mask",
         WithNoise({.headerSize = 124, .bits = 32, .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SameAsQt(Build(c.bmp)));
    }
}

#endif

// RLE4 files get 4 bits and every other compression gets 8. coloursUsed equals the palette length,
// so a short palette can be tested.
Bmp Rle(std::int32_t width, std::int32_t height, std::uint32_t compression, Bytes stream,
        std::size_t colours = 256) {
    Bmp b;
    b.width = width;
    b.height = height;
    // The depth follows the compression, so the caller never gives it.
    b.bits = compression == kRle4 ? 4 : 8;
    b.compression = compression;
    b.palette = Colours(colours);
    b.coloursUsed = static_cast<std::int32_t>(colours);
    b.pixels = std::move(stream);
    return b;
}

#ifdef QUORVEL_TEST_WITH_QT
// The streams below use codes: n v = run of n; 0 0 = end of line; 0 1 = end of
// bitmap; 0 2 dx dy = delta; 0 n ... = n literal pixels, padded to 16 bits.
TEST(DecodeBitmap, GivesQtsPixelsForRunLengthData) {
    // In the first stream, 3 10 is three pixels of index 10, then 0 5 starts a literal of 1 to 5
    // followed by one zero byte for even length, then 0 0 ends the line, which makes 3 + 5 = 8
    // pixels, the full width.
    const Case cases[] = {
        {"RLE8 runs and literals, end of line, end of bitmap",
         Rle(8, 3, kRle8, {3, 10, 0, 5, 1, 2, 3, 4,  5, 0,  0, 0, //
                           0, 3,  6, 7, 8, 0, 5, 11, 0, 0,        //
                           0, 4,  9, 8, 7, 6, 2, 12, 2, 13, 0, 1})},
        {"RLE8 without end of bitmap", Rle(4, 2, kRle8, {4, 1, 0, 0, 2, 2, 2, 3})},
        {"RLE8 run spilling into the row below",
         Rle(8, 3, kRle8, {8, 1, 0, 0, 12, 2, 0, 0, 8, 3, 0, 1})},
        {"RLE8 literal spilling into the row below",
         Rle(8, 2, kRle8, {8, 1, 0, 0, 4, 2, 0, 7, 3, 4, 5, 6, 7, 8, 9, 0, 0, 1})},
        {"RLE8 spill through the row padding", Rle(5, 2, kRle8, {0, 0, 13, 7, 0, 1})},
        {"RLE8 literal clipped at the end of the first row, the rest read as codes",
         Rle(8, 2, kRle8, {6, 1, 0, 5, 2, 3, 200, 9, 4, 0, 0, 0, 8, 5, 0, 1})},
        {"RLE8 literal clipped where the first row ends, not its padding",
         Rle(6, 2, kRle8, {4, 1, 0, 4, 2, 3, 0, 0, 6, 9, 0, 1})},
        {"RLE8 run clipped at the end of the first row",
         Rle(8, 2, kRle8, {6, 1, 200, 2, 0, 0, 8, 3, 0, 1})},
        {"RLE8 delta along a row, filled by a spill",
         Rle(8, 2, kRle8, {0, 2, 3, 0, 5, 1, 0, 0, 11, 2, 0, 1})},
        {"RLE8 delta down and across, filled by spills",
         Rle(8, 4, kRle8, {8, 1, 0, 0, 4, 2, 0, 2, 0, 1, 12, 3, 0, 0, 12, 4, 0, 1})},
        {"RLE8 delta past the right and bottom edges",
         Rle(8, 4, kRle8, {0, 2, 200, 0, 1, 5, 0, 0, 15, 6, 0, 0, 0, 2, 0, 200, 16, 7, 0, 1})},
        {"RLE8 delta to the last row, one run filling all",
         Rle(8, 4, kRle8, {0, 2, 0, 9, 32, 5, 0, 1})},
        {"RLE8 two runs of 255, the most a stream can give", Rle(510, 1, kRle8, {255, 1, 255, 2})},
        {"RLE8 top-down", Rle(4, -3, kRle8, {4, 1, 0, 0, 0, 4, 2, 3, 4, 5, 0, 0, 4, 6})},
        {"RLE8 indices past a short palette",
         Rle(4, 2, kRle8, {0, 4, 0, 1, 2, 3, 0, 0, 4, 200}, 3)},
        {"RLE4 runs of alternating nibbles",
         Rle(7, 2, kRle4, {7, 0x12, 0, 0, 3, 0x34, 4, 0x55, 0, 1})},
        {"RLE4 literals of 3 to 6 nibbles and their padding",
         Rle(18, 1, kRle4, {0, 3, 0x12, 0x30, 0,    4, 0x45, 0x67, 0, 5, 0x89, 0xAB, 0xC0, 0, //
                            0, 6, 0xDE, 0xF1, 0x23, 0, 0,    1})},
        {"RLE4 spill and clip", Rle(6, 2, kRle4, {6, 0x12, 0, 0, 9, 0x34, 0, 0, 0, 0, 0, 1})},
        {"RLE4 literal clipped in the first row",
         Rle(6, 2, kRle4, {4, 0x12, 0, 5, 0x34, 0x56, 0x78, 0, 0, 0, 6, 0x9A, 0, 1})},
        {"RLE4 indices past a short palette", Rle(4, 1, kRle4, {4, 0x1E, 0, 1}, 5)},
        {"RLE4 top-down", Rle(3, -2, kRle4, {3, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SameAsQt(Build(c.bmp)));
    }
}

TEST(DecodeBitmap, ReadsWhatQtSaves) {
    const struct {
        const char* name;
        QImage::Format format;
        int colours; // for Indexed8
    } cases[] = {
        {"Mono", QImage::Format_Mono, 2},
        {"Indexed8, 16 colours (saved 4-bit)", QImage::Format_Indexed8, 16},
        {"Indexed8, 200 colours", QImage::Format_Indexed8, 200},
        {"RGB888", QImage::Format_RGB888, 0},
        {"RGB32", QImage::Format_RGB32, 0},
        {"ARGB32", QImage::Format_ARGB32, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // At 13 x 7, rows need padding at every depth Qt saves.
        QImage source(13, 7, c.format);
        if (c.colours) {
            QList<QRgb> table;
            // Table entries are made opaque.
            for (std::uint32_t rgb : Colours(c.colours)) table.push_back(0xFF000000u | rgb);
            source.setColorTable(table);
        }
        const Bytes noise = Noise(4 * 13 * 7, 3);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x) {
                const std::uint8_t* n = &noise[4 * (y * 13 + x)];
                // Indexed images get an index below the table size; the others get a noise colour
                // whose alpha is at least 0x80.
                if (c.colours)
                    source.setPixel(x, y, n[0] % c.colours);
                else
                    source.setPixel(x, y, qRgba(n[0], n[1], n[2], n[3] | 0x80));
            }
        QByteArray saved;
        QBuffer buffer(&saved);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(source.save(&buffer, "BMP"));
        const Bytes file(saved.begin(), saved.end());
        EXPECT_TRUE(SameAsQt(file));
        // The decoded file must also match the source image's RGB, which checks Qt's save as well
        // as its load.
        const platform::RgbImage ours = DecodeBitmap(file);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(ours.At(x, y), source.pixel(x, y) & 0xFFFFFFu) << x << ", " << y;
    }
}

#endif

// The first bytes of a file.
Bytes Cut(Bytes file, std::size_t size) {
    file.resize(size);
    return file;
}

Bytes WithOffset(Bytes file, std::uint32_t offset) {
    // Files shorter than 14 bytes have no offset field and are returned unchanged.
    if (file.size() < 14) return file; // no file header to change
    // Writes the pixel-offset field, bytes 10 to 13, little-endian.
    for (int i = 0; i < 4; ++i) file[10 + i] = static_cast<std::uint8_t>(offset >> 8 * i);
    return file;
}

TEST(DecodeBitmap, RejectsBadFilesWithTheirCause) {
    // An 8 x 8 8-bit file: 1078 bytes of headers and palette plus 64 of pixels, 1142 in all. Many
    // of the expected messages below use these numbers.
    const Bmp eightBit = WithNoise({.width = 8, .height = 8, .palette = Colours(256)});
    const Bytes good = Build(eightBit);
    const Bytes rgb = Build(WithNoise({.width = 1, .height = 4, .bits = 24}));
    // Each RLE case decodes into 8 x 4, so 32 pixels must be set.
    const auto rle = [](Bytes stream) { return Build(Rle(8, 4, kRle8, std::move(stream))); };
    const auto with = [](Bmp b, auto change) {
        change(b);
        return Build(b);
    };
    struct Bad {
        const char* name;
        Bytes file;
        const char* cause;
        bool qtReadsIt; // and shows pixels the file does not hold
    };
    // Cutting good at 40 leaves 26 bytes after the 14-byte file header; cutting at 60 leaves 6 of
    // the 12 mask bytes. 8 x 40 needs 320 pixel bytes. The 4-bit 8 x 4 file has 118 bytes before
    // 16 bytes of pixels. A 1 x 4 24-bit file pads each 3-byte row to 4 bytes, for 16 in all.
    const Bad cases[] = {
        {"garbage", Noise(64, 9), "no \"BM\"", false},
        {"BM and 4 bytes", {'B', 'M', 1, 2, 3, 4}, "file header cut short: 6 of 14 bytes", false},
        {"no info header", Cut(good, 16), "no info header", false},
        {"info header cut short", Cut(good, 40), "info header cut short: 26 of 40 bytes", false},
        {"52-byte header", with(eightBit, [](Bmp& b) { b.headerSize = 52; }),
         "info header size 52 not supported", false},
        {"56-byte header", with(eightBit, [](Bmp& b) { b.headerSize = 56; }),
         "info header size 56 not supported", false},
        {"2 bits a pixel", with(eightBit, [](Bmp& b) { b.bits = 2; }), "2 bits a pixel", false},
        {"two planes", with(eightBit, [](Bmp& b) { b.planes = 2; }), "2 colour planes", false},
        {"RLE4 with 8 bits", with(eightBit, [](Bmp& b) { b.compression = kRle4; }),
         "compression 2 not supported with 8 bits", false},
        {"bit fields with 24 bits",
         with(eightBit,
              [](Bmp& b) {
                  b.bits = 24;
                  b.compression = kBitfields;
              }),
         "compression 3 not supported with 24 bits", false},
        {"alpha bit fields",
         with(eightBit,
              [](Bmp& b) {
                  b.bits = 32;
                  b.compression = 4;
              }),
         "compression 4 not supported", false},
        {"zero width", with(eightBit, [](Bmp& b) { b.width = 0; }), "bad size 0 x 8", false},
        {"negative width", with(eightBit, [](Bmp& b) { b.width = -8; }), "bad size -8 x 8", false},
        {"zero height", with(eightBit, [](Bmp& b) { b.height = 0; }), "bad size 8 x 0", false},
        {"more pixels than Qt allocates",
         with(eightBit,
              [](Bmp& b) {
                  b.width = 1;
                  // One pixel more than the 2^25 that the message names as the limit.
                  b.height = (1 << 25) + 1;
              }),
         "size 1 x 33554433 over 33554432 pixels", false},
        {"height -2^31",
         with(eightBit,
              [](Bmp& b) {
                  b.width = 1;
                  // The message shows the height's magnitude, 2147483648, which an int32 cannot
                  // hold.
                  b.height = INT32_MIN;
              }),
         "size 1 x 2147483648 over", false},
        {"alpha mask of all ones",
         with(eightBit,
              [](Bmp& b) {
                  b.headerSize = 124;
                  b.bits = 32;
                  b.compression = kBitfields;
                  b.masks = {0xFF0000, 0xFF00, 0xFF, ~0u};
              }),
         "bit mask FFFFFFFF", false},
        {"2^25 pixels is not too many",
         with(eightBit,
              [](Bmp& b) {
                  b.width = 8192;
                  // 8192 x 4096 is exactly 2^25 pixels, and at 8 bits that many bytes, so the size
                  // passes and only the missing pixel data is reported.
                  b.height = 4096;
              }),
         "pixel data cut short: 64 of 33554432 bytes", true},
        {"257 colours", with(eightBit, [](Bmp& b) { b.coloursUsed = 257; }),
         "palette of 257 colours", false},
        {"-1 colours", with(eightBit, [](Bmp& b) { b.coloursUsed = -1; }), "palette of -1 colours",
         false},
        {"mask of all ones",
         with(eightBit,
              [](Bmp& b) {
                  b.bits = 32;
                  b.compression = kBitfields;
                  b.masks = {~0u, 0, 0};
              }),
         "bit mask FFFFFFFF", false},
        {"bit masks cut short",
         Cut(with(eightBit,
                  [](Bmp& b) {
                      b.bits = 16;
                      b.compression = kBitfields;
                  }),
             60),
         "bit masks cut short: 6 of 12 bytes", false},
        {"palette cut short", Cut(good, 54 + 1000), "palette cut short: 1000 of 1024 bytes", false},
        {"palette past the pixel offset", with(eightBit, [](Bmp& b) { b.offset = 54 + 1020; }),
         "pixel data offset 1074 inside the palette, which ends at 1078", true},
        {"pixel offset 0", with(eightBit, [](Bmp& b) { b.offset = 0; }),
         "pixel data offset 0 inside the palette", true},
        {"pixel offset inside the header",
         with(WithNoise({.bits = 24}), [](Bmp& b) { b.offset = 20; }),
         "pixel data offset 20 inside the info header, which ends at 54", true},
        {"pixel offset one past the end of the file", WithOffset(good, 1143),
         "pixel data offset 1143 past the end of the file (1142 bytes)", true},
        {"pixel offset at the end of the file", WithOffset(good, 1142),
         "pixel data cut short: 0 of 64 bytes", true},
        {"half the pixel data", Cut(good, 1078 + 32), "pixel data cut short: 32 of 64 bytes", true},
        {"more rows than the file holds", with(eightBit, [](Bmp& b) { b.height = 40; }),
         "pixel data cut short: 64 of 320 bytes", true},
        {"half of 4-bit data",
         Cut(Build(WithNoise({.width = 8, .height = 4, .bits = 4, .palette = Colours(16)})),
             118 + 8),
         "pixel data cut short: 8 of 16 bytes", true},
        {"the last row's padding missing", Cut(rgb, rgb.size() - 1),
         "pixel data cut short: 15 of 16 bytes", true},
        {"RLE data ending early", rle({8, 1, 0, 0, 8, 2}), "RLE data leaves 16 of 32 pixels unset",
         true},
        {"RLE end of bitmap early", rle({8, 1, 0, 1, 8, 2, 8, 2}),
         "RLE data leaves 24 of 32 pixels unset", true},
        {"RLE end of line early", rle({8, 1, 0, 0, 4, 2, 0, 0, 8, 3, 0, 0, 8, 4, 0, 1}),
         "RLE data leaves 4 of 32 pixels unset", true},
        {"RLE delta skipping pixels",
         rle({8, 1, 0, 0, 2, 2, 0, 2, 2, 0, 4, 2, 0, 0, 8, 3, 0, 0, 8, 4}),
         "RLE data leaves 2 of 32 pixels unset", true},
        {"RLE literal cut short", rle({8, 1, 0, 0, 0, 5, 1, 2}), "RLE data cut short", false},
        {"RLE run without its value", rle({32, 1, 0, 0, 8}), "RLE data cut short", true},
        {"RLE delta cut short", rle({32, 1, 0, 2, 1}), "RLE data cut short", true},
        {"RLE too short for its size", Build(Rle(1000, 1000, kRle8, {255, 1, 0, 1})),
         "RLE data of 4 bytes cannot fill 1000 x 1000 pixels", true},
    };
    const std::string prefix = "not a valid Windows bitmap (";
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string what = DecodeError(c.file);
        // rfind(prefix, 0) gives 0 only when the prefix starts the message.
        EXPECT_EQ(what.rfind(prefix, 0), 0u) << what;
        EXPECT_NE(what.find(c.cause), std::string::npos) << what;
        EXPECT_EQ(what.back(), ')') << what;
#ifdef QUORVEL_TEST_WITH_QT
        // Records Qt's verdict on the same bytes, so the list shows where the decoder rejects
        // files Qt accepts.
        EXPECT_EQ(QtDecode(c.file).has_value(), c.qtReadsIt);
#endif
    }
}

#ifdef QUORVEL_TEST_WITH_QT
// The file with one byte changed.
Bytes Poke(Bytes file, std::size_t at, std::uint8_t value) {
    file[at] = value;
    return file;
}

// Files to spoil byte by byte: one of each layout the decoder walks.
std::vector<Bytes> GoodFiles() {
    // One file each: 8-bit with 200 colours, a 12-byte header at 4 bits, a 124-byte header with
    // top-down 32-bit masks, 16-bit 5-5-5 bit fields, and one RLE8 and one RLE4 stream.
    return {
        Build(WithNoise({.width = 5, .height = 3, .coloursUsed = 200, .palette = Colours(200)})),
        Build(WithNoise(
            {.headerSize = 12, .width = 5, .height = 2, .bits = 4, .palette = Colours(16)})),
        Build(WithNoise({.headerSize = 124,
                         .width = 3,
                         .height = -2,
                         .bits = 32,
                         .compression = kBitfields,
                         .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}})),
        Build(WithNoise(
            {.width = 3, .bits = 16, .compression = kBitfields, .masks = {0x7C00, 0x3E0, 0x1F}})),
        Build(Rle(8, 3, kRle8, {3, 10, 0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 8, 6, 0, 0, 9, 7, 0, 1})),
        Build(Rle(6, 2, kRle4, {6, 0x12, 0, 0, 0, 3, 0x34, 0x50, 3, 0x67, 0, 1}, 9)),
    };
}

TEST(DecodeBitmap, EveryPrefixOfAGoodFileIsAnErrorOrQtsPixels) {
    for (const Bytes& good : GoodFiles()) {
        // A good file must already match Qt before its prefixes mean anything.
        ASSERT_TRUE(SameAsQt(good));
        // Every shorter size from 0 bytes up must either throw BitmapError or decode exactly as Qt
        // does; any other exception fails the test.
        for (std::size_t size = 0; size < good.size(); ++size) {
            const Bytes file = Cut(good, size);
            try {
                DecodeBitmap(file);
            } catch (const BitmapError&) {
                continue;
            }
            EXPECT_TRUE(SameAsQt(file)) << "first " << size << " of " << good.size() << " bytes";
        }
    }
}

TEST(DecodeBitmap, ChangedBytesGiveAnErrorOrQtsPixels) {
    int accepted = 0;
    for (const Bytes& good : GoodFiles()) {
        for (std::size_t at = 0; at < good.size(); ++at) {
            // Each byte is tried as 0, as 0xFF, and with its lowest or its highest bit flipped,
            // giving four files per byte.
            for (const std::uint8_t value :
                 {std::uint8_t(0), std::uint8_t(0xFF), std::uint8_t(good[at] ^ 1),
                  std::uint8_t(good[at] ^ 0x80)}) {
                const Bytes file = Poke(good, at, value);
                try {
                    DecodeBitmap(file);
                } catch (const BitmapError&) {
                    continue;
                }
                ++accepted;
                EXPECT_TRUE(SameAsQt(file)) << "byte " << at << " set to " << int(value);
            }
        }
    }
    // Without this floor, a decoder that rejected every changed file would pass the loop.
    EXPECT_GT(accepted, 1000); // most changes touch pixels, and those files still decode
}

#endif

} // namespace
} // namespace quorvel
