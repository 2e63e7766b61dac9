#include "bmp_decoder.h"

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

// The pixels come out as Qt 6.4's BMP reader gives them, so card bitmaps look
// the same whichever reader loaded them. Where Qt would show memory it never
// wrote, or pixels from data the file does not hold, this decoder throws.

namespace quorvel {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::int64_t kFileHeaderSize = 14;
constexpr std::int64_t kCoreHeaderSize = 12;
constexpr std::int64_t kV4HeaderSize = 108;
// Qt refuses a picture that would take more than 128 MiB at 4 bytes a pixel.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 25;

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitfields = 3;

[[noreturn]] void Fail(const std::string& cause) {
    throw BitmapError("not a valid Windows bitmap (" + cause + ")");
}

[[noreturn]] void FailCut(const char* what, std::int64_t have, std::int64_t need) {
    Fail(std::string(what) + " cut short: " + std::to_string(have) + " of " + std::to_string(need) +
         " bytes");
}

std::uint32_t Byte(Bytes b, std::int64_t at) {
    return b[static_cast<std::size_t>(at)];
}

std::uint32_t U16(Bytes b, std::int64_t at) {
    return Byte(b, at) | Byte(b, at + 1) << 8;
}

std::uint32_t U32(Bytes b, std::int64_t at) {
    return U16(b, at) | U16(b, at + 2) << 16;
}

// Two's complement by hand: the file's fields are signed little-endian.
std::int64_t I16(Bytes b, std::int64_t at) {
    const std::int64_t v = U16(b, at);
    return v >= 0x8000 ? v - 0x10000 : v;
}

std::int64_t I32(Bytes b, std::int64_t at) {
    const std::int64_t v = U32(b, at);
    return v >= 0x80000000LL ? v - 0x100000000LL : v;
}

struct Header {
    std::int64_t size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // negative: rows stored top first
    std::uint32_t planes = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = kRgb;
    std::int64_t coloursUsed = 0;
    std::uint32_t masks[4] = {}; // red, green, blue, alpha of a V4 or V5 header
};

Header ReadHeader(Bytes file) {
    const std::int64_t available = static_cast<std::int64_t>(file.size()) - kFileHeaderSize;
    if (available < 4) Fail("no info header");
    Header h;
    h.size = U32(file, kFileHeaderSize);
    // Qt reads every other size as the 12-byte layout, which leaves a real
    // 52- or 56-byte header with height 0; so no other size is worth reading.
    if (h.size != 12 && h.size != 40 && h.size != 64 && h.size != 108 && h.size != 124)
        Fail("info header size " + std::to_string(h.size) + " not supported");
    if (available < h.size) FailCut("info header", available, h.size);
    const std::int64_t at = kFileHeaderSize + 4;
    if (h.size == kCoreHeaderSize) {
        h.width = I16(file, at);
        h.height = I16(file, at + 2);
        h.planes = U16(file, at + 4);
        h.bits = U16(file, at + 6);
        return h;
    }
    h.width = I32(file, at);
    h.height = I32(file, at + 4);
    h.planes = U16(file, at + 8);
    h.bits = U16(file, at + 10);
    h.compression = U32(file, at + 12);
    h.coloursUsed = I32(file, at + 28);
    if (h.size >= kV4HeaderSize)
        for (int i = 0; i < 4; ++i) h.masks[i] = U32(file, at + 36 + 4 * i);
    return h;
}

void Validate(const Header& h) {
    const std::uint32_t b = h.bits;
    if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32)
        Fail(std::to_string(b) + " bits a pixel not supported");
    if (h.planes != 1) Fail(std::to_string(h.planes) + " colour planes, not 1");
    const std::uint32_t c = h.compression;
    const bool fits = c == kRgb || (c == kRle8 && b == 8) || (c == kRle4 && b == 4) ||
                      (c == kBitfields && (b == 16 || b == 32));
    if (!fits)
        Fail("compression " + std::to_string(c) + " not supported with " + std::to_string(b) +
             " bits a pixel");
    const std::int64_t rows = h.height < 0 ? -h.height : h.height;
    if (h.width <= 0 || rows == 0)
        Fail("bad size " + std::to_string(h.width) + " x " + std::to_string(h.height));
    if (h.width * rows > kMaxPixels)
        Fail("size " + std::to_string(h.width) + " x " + std::to_string(rows) + " over " +
             std::to_string(kMaxPixels) + " pixels");
}

// One colour channel of a 16- or 32-bit pixel. Like Qt, an n-bit field is
// multiplied by 256 / 2^n (5 bits give 0..248, not 0..255) and a field wider
// than 8 bits comes out 0.
class Channel {
  public:
    explicit Channel(std::uint32_t mask)
        : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0),
          scale_(static_cast<std::uint32_t>(256 / ((std::uint64_t{mask} >> shift_) + 1))) {}
    std::uint32_t Of(std::uint32_t pixel) const { return ((pixel & mask_) >> shift_) * scale_; }

  private:
    std::uint32_t mask_;
    int shift_;
    std::uint32_t scale_;
};

struct Layout {
    const Header& header;
    std::int64_t width;
    std::int64_t rows;
    bool topDown;
    std::vector<std::uint32_t> palette;
    std::uint32_t masks[3] = {}; // red, green, blue of a 16-, 24- or 32-bit picture

    // Qt shows an index past the palette as black.
    std::uint32_t Colour(std::uint32_t index) const {
        return index < palette.size() ? palette[index] : 0;
    }
    // The image row of the n-th row of the file.
    int ImageRow(std::int64_t n) const { return static_cast<int>(topDown ? n : rows - 1 - n); }
};

platform::RgbImage DecodeUncompressed(const Layout& lay, Bytes data) {
    const std::uint32_t bits = lay.header.bits;
    const std::int64_t rowBytes = (lay.width * bits + 31) / 32 * 4;
    const std::int64_t need = rowBytes * lay.rows;
    if (static_cast<std::int64_t>(data.size()) < need)
        FailCut("pixel data", static_cast<std::int64_t>(data.size()), need);

    const Channel red(lay.masks[0]), green(lay.masks[1]), blue(lay.masks[2]);
    const int w = static_cast<int>(lay.width);
    platform::RgbImage image(w, static_cast<int>(lay.rows), 0);
    for (std::int64_t n = 0; n < lay.rows; ++n) {
        const Bytes row = data.subspan(static_cast<std::size_t>(n * rowBytes));
        const int y = lay.ImageRow(n);
        for (int x = 0; x < w; ++x) {
            std::uint32_t rgb = 0;
            switch (bits) {
            case 1:
                rgb = lay.Colour(Byte(row, x / 8) >> (7 - x % 8) & 1);
                break;
            case 4:
                rgb = lay.Colour(x % 2 ? Byte(row, x / 2) & 0x0F : Byte(row, x / 2) >> 4);
                break;
            case 8:
                rgb = lay.Colour(Byte(row, x));
                break;
            default: {
                const std::int64_t at = static_cast<std::int64_t>(x) * (bits / 8);
                std::uint32_t v = U16(row, at);
                if (bits >= 24) v |= Byte(row, at + 2) << 16;
                if (bits == 32) v |= Byte(row, at + 3) << 24;
                rgb = red.Of(v) << 16 | green.Of(v) << 8 | blue.Of(v);
            }
            }
            image.At(x, y) = rgb;
        }
    }
    return image;
}

// Run-length data is played into a copy of Qt's own buffer: one byte a pixel,
// rows 4-byte aligned, the file's first row last in memory. A run too long for
// its row spills on into the next row in memory; only the end of the last one
// stops it. Qt never clears that buffer, so a pixel no code writes is an error.
platform::RgbImage DecodeRle(const Layout& lay, Bytes data) {
    const bool rle4 = lay.header.compression == kRle4;
    const std::int64_t size = static_cast<std::int64_t>(data.size());
    const std::int64_t w = lay.width;
    const std::int64_t h = lay.rows;
    // A two-byte run gives at most 255 pixels: check before allocating.
    if (size / 2 * 255 < w * h)
        Fail("RLE data of " + std::to_string(size) + " bytes cannot fill " + std::to_string(w) +
             " x " + std::to_string(h) + " pixels");

    const std::int64_t stride = (w + 3) / 4 * 4;
    const std::int64_t end = (h - 1) * stride + w;
    std::vector<std::uint8_t> index(static_cast<std::size_t>(h * stride));
    std::vector<bool> written(index.size());
    std::int64_t x = 0, y = 0, p = (h - 1) * stride, at = 0;
    const auto need = [&](std::int64_t n) {
        if (size - at < n) Fail("RLE data cut short inside a code at byte " + std::to_string(at));
    };
    const auto put = [&](std::uint32_t v) {
        index[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(v);
        written[static_cast<std::size_t>(p)] = true;
        ++p;
    };
    const auto nibble = [](std::uint32_t byte, std::int64_t i) {
        return static_cast<std::uint8_t>(i % 2 ? byte & 0x0F : byte >> 4);
    };

    while (y < h && at < size) {
        const std::uint32_t count = Byte(data, at++);
        if (count != 0) { // a run of one byte, or in RLE4 of two alternating nibbles
            need(1);
            const std::uint32_t value = Byte(data, at++);
            const std::int64_t n = std::min<std::int64_t>(count, end - p);
            for (std::int64_t i = 0; i < n; ++i) put(rle4 ? nibble(value, i) : value);
            x += n;
            continue;
        }
        need(1);
        const std::uint32_t code = Byte(data, at++);
        if (code == 1) break; // end of bitmap
        if (code == 0) {      // end of line
            x = 0;
            ++y;
            p = (h - y - 1) * stride;
        } else if (code == 2) { // delta, held inside the picture like Qt does
            need(2);
            x = std::min<std::int64_t>(x + Byte(data, at), w - 1);
            y = std::min<std::int64_t>(y + Byte(data, at + 1), h - 1);
            at += 2;
            p = (h - y - 1) * stride + x;
        } else { // literal pixels; Qt reads only as many as fit, then goes on from there
            const std::int64_t n = std::min<std::int64_t>(code, end - p);
            const std::int64_t bytes = rle4 ? (n + 1) / 2 : n;
            need(bytes);
            for (std::int64_t i = 0; i < n; ++i)
                put(rle4 ? nibble(Byte(data, at + i / 2), i) : Byte(data, at + i));
            at += bytes;
            if (bytes % 2 && at < size) ++at; // padding to a 16-bit boundary
            x += n;
        }
    }

    std::int64_t unset = 0;
    for (std::int64_t m = 0; m < h; ++m)
        for (std::int64_t i = 0; i < w; ++i)
            unset += !written[static_cast<std::size_t>(m * stride + i)];
    if (unset)
        Fail("RLE data leaves " + std::to_string(unset) + " of " + std::to_string(w * h) +
             " pixels unset");

    platform::RgbImage image(static_cast<int>(w), static_cast<int>(h), 0);
    for (std::int64_t m = 0; m < h; ++m) {
        const int row = lay.ImageRow(h - 1 - m);
        for (std::int64_t i = 0; i < w; ++i)
            image.At(static_cast<int>(i), row) =
                lay.Colour(index[static_cast<std::size_t>(m * stride + i)]);
    }
    return image;
}

} // namespace

platform::RgbImage DecodeBitmap(std::span<const std::uint8_t> file) {
    const std::int64_t fileSize = static_cast<std::int64_t>(file.size());
    if (fileSize < 2 || file[0] != 'B' || file[1] != 'M') Fail("no \"BM\" at the start");
    if (fileSize < kFileHeaderSize) FailCut("file header", fileSize, kFileHeaderSize);
    const Header h = ReadHeader(file);
    Validate(h);

    Layout lay{h, h.width, h.height < 0 ? -h.height : h.height, h.height < 0, {}};
    std::int64_t tablesEnd = kFileHeaderSize + h.size;
    const char* tables = "info header";
    const bool bitfields = h.compression == kBitfields;
    if (bitfields) {
        std::uint32_t masks[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
        if (h.size < kV4HeaderSize) { // three masks follow the header
            if (fileSize - tablesEnd < 12) FailCut("bit masks", fileSize - tablesEnd, 12);
            for (int i = 0; i < 3; ++i) masks[i] = U32(file, tablesEnd + 4 * i);
            tablesEnd += 12;
            tables = "bit masks";
        }
        // Qt gives up on a mask of all ones, the alpha one included.
        for (const std::uint32_t m : masks)
            if (m == 0xFFFFFFFFu) Fail("bit mask FFFFFFFF");
        std::copy(masks, masks + 3, lay.masks);
    } else if (h.bits == 16) {
        lay.masks[0] = 0x7C00;
        lay.masks[1] = 0x03E0;
        lay.masks[2] = 0x001F;
    } else if (h.bits > 16) {
        lay.masks[0] = 0xFF0000;
        lay.masks[1] = 0x00FF00;
        lay.masks[2] = 0x0000FF;
    } else {
        const std::int64_t colours = h.coloursUsed ? h.coloursUsed : std::int64_t{1} << h.bits;
        if (colours < 1 || colours > 256)
            Fail("palette of " + std::to_string(colours) + " colours");
        const std::int64_t entry = h.size == kCoreHeaderSize ? 3 : 4;
        if (fileSize - tablesEnd < colours * entry)
            FailCut("palette", fileSize - tablesEnd, colours * entry);
        for (std::int64_t i = 0; i < colours; ++i) {
            const std::int64_t e = tablesEnd + i * entry;
            lay.palette.push_back(Byte(file, e + 2) << 16 | Byte(file, e + 1) << 8 | Byte(file, e));
        }
        tablesEnd += colours * entry;
        tables = "palette";
    }

    // Qt reads pixels straight after the tables when the offset points back
    // into them or past the file; either way the offset is wrong.
    const std::int64_t offset = I32(file, 10);
    if (offset < tablesEnd)
        Fail("pixel data offset " + std::to_string(offset) + " inside the " + tables +
             ", which ends at " + std::to_string(tablesEnd));
    if (offset > fileSize)
        Fail("pixel data offset " + std::to_string(offset) + " past the end of the file (" +
             std::to_string(fileSize) + " bytes)");
    const Bytes data = file.subspan(static_cast<std::size_t>(offset));
    return h.compression == kRle8 || h.compression == kRle4 ? DecodeRle(lay, data)
                                                            : DecodeUncompressed(lay, data);
}

} // namespace quorvel
