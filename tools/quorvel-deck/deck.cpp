/*
 * Draws a synthetic deck of card pictures and the table images they are placed on. A face is a
 * white card with a border, a large suit shape filled from a path inside a fixed centre box, and a
 * rank and a suit glyph painted pixel by pixel in the top-left corner; a back is a crosshatch of
 * diagonal lines on a solid fill. EncodeBitmap turns an RgbImage into an uncompressed 24-bit BMP,
 * and WriteBitmap and ReadBitmap move images to and from files. WriteDeck writes a full set of
 * faces and one back into each of two image folders. EmptyTable and PlaceCard build a table image
 * with cards positioned by the corner of their compared strip.
 */
#include "deck.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "raster.h"
#include "table/bmp_decoder.h"
#include "table/card_library.h"

namespace quorvel::deck {

namespace {

// Index glyphs, drawn pixel by pixel so they stay crisp at this size. Each
// rank is 11 x 19 and each suit 11 x 16; '#' is ink.
constexpr int kRankW = 11, kRankH = 19;
// A rank glyph occupies rows 2 to 20 of the card and a suit glyph starts at row 23, so the two
// never overlap.
constexpr int kSuitW = 11, kSuitH = 16;

using RankGlyph = std::array<std::string_view, kRankH>;
using SuitGlyph = std::array<std::string_view, kSuitH>;

// clang-format off
constexpr std::array<RankGlyph, 14> kRanks = {{
    {},
    {// A
     "...#####...",
     "...#####...",
     "..###.###..",
     "..###.###..",
     "..###.###..",
     ".###...###.",
     ".###...###.",
     ".###...###.",
     "###.....###",
     "###.....###",
     "###########",
     "###########",
     "###########",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###"},
    {// 2
     ".#########.",
     "###########",
     "###.....###",
     "###.....###",
     "........###",
     "........###",
     ".......####",
     ".....#####.",
     "...#####...",
     ".#####.....",
     "####.......",
     "###........",
     "###........",
     "###........",
     "###........",
     "###........",
     "###########",
     "###########",
     "###########"},
    {// 3
     "##########.",
     "###########",
     "###########",
     "........###",
     "........###",
     "........###",
     "........###",
     "........###",
     "..########.",
     "..########.",
     "..########.",
     "........###",
     "........###",
     "........###",
     "........###",
     "........###",
     "###########",
     "###########",
     "##########."},
    {// 4
     "......####.",
     ".....#####.",
     "....######.",
     "...###.###.",
     "..###..###.",
     ".###...###.",
     "###....###.",
     "###....###.",
     "###....###.",
     "###########",
     "###########",
     "###########",
     ".......###.",
     ".......###.",
     ".......###.",
     ".......###.",
     ".......###.",
     ".......###.",
     ".......###."},
    {// 5
     "###########",
     "###########",
     "###########",
     "###........",
     "###........",
     "###........",
     "###........",
     "#########..",
     "##########.",
     "###########",
     "........###",
     "........###",
     "........###",
     "........###",
     ".......####",
     "......####.",
     "#########..",
     "########...",
     "######....."},
    {// 6
     ".....######",
     "...########",
     "..####.....",
     ".###.......",
     ".###.......",
     "###........",
     "###........",
     "#########..",
     "##########.",
     "###########",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###########",
     "###########",
     ".#########."},
    {// 7
     "###########",
     "###########",
     "###########",
     "........###",
     ".......###.",
     ".......###.",
     "......###..",
     "......###..",
     ".....###...",
     ".....###...",
     "....###....",
     "....###....",
     "....###....",
     "...###.....",
     "...###.....",
     "...###.....",
     "...###.....",
     "...###.....",
     "...###....."},
    {// 8
     ".#########.",
     "###########",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     ".#########.",
     ".#########.",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###########",
     ".#########."},
    {// 9
     ".#########.",
     "###########",
     "###########",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###########",
     ".##########",
     "..#########",
     "........###",
     "........###",
     ".......###.",
     ".......###.",
     ".....####..",
     "########...",
     "######....."},
    {// 10
     ".##..#####.",
     "###.#######",
     "###.##...##",
     "###.##...##",
     "###.##...##",
     "###.##...##",
     "###.##...##",
     "###.##...##",
     "###.##...##",
     "###.##...##",
     "###.##...##",
     "###.##...##",
     "###.##...##",
     "###.##...##",
     "###.##...##",
     "###.##...##",
     "###.##...##",
     "###.#######",
     "###..#####."},
    {// J
     "....#######",
     "....#######",
     "........###",
     "........###",
     "........###",
     "........###",
     "........###",
     "........###",
     "........###",
     "........###",
     "........###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###########",
     "###########",
     ".#########."},
    {// Q
     "..#######..",
     ".#########.",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###.....###",
     "###..##.###",
     "###..######",
     "###...#####",
     ".#########.",
     "..#########",
     ".........##",
     "..........#"},
    {// K
     "###.....###",
     "###....###.",
     "###....###.",
     "###...###..",
     "###...###..",
     "###..###...",
     "###..###...",
     "###.###....",
     "#######....",
     "######.....",
     "#######....",
     "###.###....",
     "###..###...",
     "###..###...",
     "###...###..",
     "###...###..",
     "###....###.",
     "###....###.",
     "###.....###"},
}};

// Indexed by suit 0 to 3 in the same order as InkColour and SuitPath use, clubs first and spades
// last.
constexpr std::array<SuitGlyph, 4> kSuits = {{
    {// clubs
     "....###....",
     "...#####...",
     "..#######..",
     "..#######..",
     "..#######..",
     "...#####...",
     "....###....",
     ".##..#..##.",
     "####.#.####",
     "#####.#####",
     "#####.#####",
     "####.#.####",
     ".##..#..##.",
     ".....#.....",
     "....###....",
     "..#######.."},
    {// diamonds
     ".....#.....",
     ".....#.....",
     "....###....",
     "....###....",
     "...#####...",
     "..#######..",
     ".#########.",
     "###########",
     ".#########.",
     "..#######..",
     "...#####...",
     "....###....",
     "....###....",
     ".....#.....",
     ".....#.....",
     "..........."},
    {// hearts
     ".###...###.",
     "#####.#####",
     "###########",
     "###########",
     "###########",
     "###########",
     "###########",
     ".#########.",
     ".#########.",
     "..#######..",
     "...#####...",
     "...#####...",
     "....###....",
     ".....#.....",
     "...........",
     "..........."},
    {// spades
     ".....#.....",
     ".....#.....",
     "....###....",
     "...#####...",
     "..#######..",
     ".#########.",
     "###########",
     "###########",
     "###########",
     "###########",
     "###########",
     ".####.####.",
     "..##.#.##..",
     "....###....",
     "...#####...",
     ".#########."},
}};
// clang-format on

// Where the glyphs sit in the card file; the compared strip starts at (1, 1).
constexpr int kRankLeft = 2, kRankTop = 2;
// The suit glyph's top row 23 is two rows below the rank glyph's last row, 2 + 19 - 1 = 20.
constexpr int kSuitLeft = 2, kSuitTop = 23;

// The large centre pip's box, clear of the strip.
constexpr int kPipLeft = 19, kPipTop = 22, kPipWidth = 26, kPipHeight = 30;

// The border colour is shared by faces and backs, drawn on the outermost row and column of the
// card.
constexpr std::uint32_t kBorderColour = 0x606060;
constexpr std::uint32_t kBackColour = 0x283C96, kBackLineColour = 0x5A78D2;

// Only suits 0 and 1 change ink with the alternative flag; suits 2 and 3 are inked the same in
// both sets.
std::uint32_t InkColour(int suit, bool alternative) {
    switch (suit) {
    case 0:
        return alternative ? 0x006600 : 0x000000;
    case 1:
        return alternative ? 0x0066CC : 0xCC0000;
    case 2:
        return 0xCC0000;
    default:
        return 0x000000;
    }
}

// Only '#' cells are written; '.' cells leave whatever is already under them, so a glyph does not
// wipe the background.
template <typename Glyph>
void PaintGlyph(platform::RgbImage& image, const Glyph& glyph, int left, int top,
                std::uint32_t ink) {
    for (int y = 0; y < static_cast<int>(glyph.size()); ++y)
        for (int x = 0; x < static_cast<int>(glyph[y].size()); ++x)
            if (glyph[y][x] == '#') image.At(left + x, top + y) = ink;
}

// A point of the pip's box given in hundredths of its width and height.
Point InPip(int x, int y) {
    // Converts hundredths of the box to path units: InPip(50, 0) gives x = (19 * 100 + 26 * 50)
    // hundredths of a pixel, 32 pixels, and y = 22 pixels, the top of the box.
    constexpr std::int64_t unit = kUnitsPerPixel / 100;
    return {(kPipLeft * 100 + kPipWidth * x) * unit, (kPipTop * 100 + kPipHeight * y) * unit};
}

// A suit symbol as a smooth shape filling the pip's box.
Path SuitPath(int suit) {
    // Clubs are three overlapping circles with a stem, diamonds a four-point polygon, hearts four
    // cubic curves that return to their start point, and spades a curved top with a stem; each
    // shape spans the box from 0 to 100 in both directions.
    Path path;
    switch (suit) {
    case 0: // clubs
        path.AddEllipse(InPip(30, 0), InPip(70, 40));
        path.AddEllipse(InPip(2, 32), InPip(42, 72));
        path.AddEllipse(InPip(58, 32), InPip(98, 72));
        path.MoveTo(InPip(45, 45));
        path.LineTo(InPip(55, 45));
        path.LineTo(InPip(68, 100));
        path.LineTo(InPip(32, 100));
        path.Close();
        break;
    case 1: // diamonds
        path.MoveTo(InPip(50, 0));
        path.LineTo(InPip(90, 50));
        path.LineTo(InPip(50, 100));
        path.LineTo(InPip(10, 50));
        path.Close();
        break;
    case 2: // hearts
        path.MoveTo(InPip(50, 25));
        path.CubicTo(InPip(50, 0), InPip(0, 0), InPip(0, 30));
        path.CubicTo(InPip(0, 60), InPip(40, 75), InPip(50, 100));
        path.CubicTo(InPip(60, 75), InPip(100, 60), InPip(100, 30));
        path.CubicTo(InPip(100, 0), InPip(50, 0), InPip(50, 25));
        break;
    default: // spades
        path.MoveTo(InPip(50, 0));
        path.CubicTo(InPip(60, 25), InPip(100, 35), InPip(100, 62));
        path.CubicTo(InPip(100, 85), InPip(65, 88), InPip(53, 72));
        path.LineTo(InPip(66, 100));
        path.LineTo(InPip(34, 100));
        path.LineTo(InPip(47, 72));
        path.CubicTo(InPip(35, 88), InPip(0, 85), InPip(0, 62));
        path.CubicTo(InPip(0, 35), InPip(40, 25), InPip(50, 0));
        break;
    }
    return path;
}

// Bytes go out low byte first, as the BMP headers require; Put32 is two Put16 calls, low half
// first.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v);
    Put16(out, v >> 16);
}

} // namespace

// rank indexes kRanks directly, so 1 to 13 is expected and entry 1 is the ace glyph; entry 0 is
// empty and paints nothing.
platform::RgbImage DrawCard(int suit, int rank, bool alternative) {
    platform::RgbImage card(kCardWidth, kCardHeight, 0xFFFFFF);
    const std::uint32_t ink = InkColour(suit, alternative);
    // The border lies outside the compared strip (row 0 and column 0).
    DrawRectOutline(card, 0, 0, kCardWidth - 1, kCardHeight - 1, kBorderColour);
    // The centre shape is filled before the corner glyphs are painted.
    FillPath(card, SuitPath(suit), ink);
    PaintGlyph(card, kRanks[rank], kRankLeft, kRankTop, ink);
    PaintGlyph(card, kSuits[suit], kSuitLeft, kSuitTop, ink);
    return card;
}

platform::RgbImage DrawCardBack() {
    // No white near the face-up probe: a back must never read as a face.
    platform::RgbImage back(kCardWidth, kCardHeight, kBackColour);
    // Lines run every 6 pixels, starting from d = -kCardHeight so that lines beginning left of the
    // card still cross it; the two families slope opposite ways and make a crosshatch.
    for (int d = -kCardHeight; d < kCardWidth; d += 6) {
        DrawLine(back, 3 + d, 3, 3 + d + kCardHeight, 3 + kCardHeight, kBackLineColour);
        DrawLine(back, 3 + d, kCardHeight - 3, 3 + d + kCardHeight, -3, kBackLineColour);
    }
    // The outline is drawn last so the diagonal lines do not cover it.
    DrawRectOutline(back, 0, 0, kCardWidth - 1, kCardHeight - 1, kBorderColour);
    return back;
}

std::vector<std::uint8_t> EncodeBitmap(const platform::RgbImage& image) {
    // Each row is padded to a multiple of 4 bytes: a width of 63 gives 189 bytes of pixels and a
    // 192-byte row.
    const std::uint32_t rowBytes = (3 * static_cast<std::uint32_t>(image.width) + 3) / 4 * 4;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(image.height);
    constexpr std::uint32_t kHeaders = 14 + 40;
    std::vector<std::uint8_t> out;
    out.reserve(kHeaders + pixelBytes);
    // BITMAPFILEHEADER
    out.push_back('B');
    out.push_back('M');
    // Total file size: the 54 bytes of headers plus the pixel data.
    Put32(out, kHeaders + pixelBytes);
    Put32(out, 0);
    // The pixel data starts right after the two headers, at byte 54.
    Put32(out, kHeaders);
    // BITMAPINFOHEADER: a positive height, so the bottom row comes first.
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(image.width));
    Put32(out, static_cast<std::uint32_t>(image.height));
    Put16(out, 1);  // planes
    Put16(out, 24); // bits per pixel
    Put32(out, 0);  // BI_RGB
    Put32(out, pixelBytes);
    Put32(out, 2835); // 72 dots per inch, across and down
    Put32(out, 2835);
    Put32(out, 0); // no palette
    Put32(out, 0);
    // Rows are written bottom row first, to match the positive height, and each pixel's bytes low
    // byte first, which in BMP's blue-green-red order reads the value as 0xRRGGBB.
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t rgb = image.At(x, y);
            out.push_back(static_cast<std::uint8_t>(rgb));
            out.push_back(static_cast<std::uint8_t>(rgb >> 8));
            out.push_back(static_cast<std::uint8_t>(rgb >> 16));
        }
        // Zero bytes fill each row up to rowBytes.
        for (std::uint32_t pad = 3 * static_cast<std::uint32_t>(image.width); pad < rowBytes; ++pad)
            out.push_back(0);
    }
    return out;
}

// Writes the whole file at once; the stream is closed before it is checked so that a failure while
// flushing also raises the runtime_error.
void WriteBitmap(const platform::RgbImage& image, const std::string& path) {
    const std::vector<std::uint8_t> bytes = EncodeBitmap(image);
    std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) throw std::runtime_error("cannot write " + path);
}

// Reads the whole file in 4 KiB blocks; the gcount test keeps the last, partial block.
platform::RgbImage ReadBitmap(const std::string& path) {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    std::vector<std::uint8_t> bytes;
    char buffer[4096];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0)
        bytes.insert(bytes.end(), buffer, buffer + file.gcount());
    // A file that cannot be opened or fails while reading stops without end-of-file set, so both
    // cases throw "cannot read".
    if (!file.eof()) throw std::runtime_error("cannot read " + path);
    try {
        return DecodeBitmap(bytes);
    } catch (const BitmapError& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

void WriteDeck(const std::string& folder) {
    // Both image folders receive a full set of faces and a back.
    for (int kind : {kPartyPoker, kEmpirePoker}) {
        const std::string images = ImageFolder(folder, kind); // ends in '/'
        std::error_code ec;
        // images ends in '/', so parent_path() is the image folder itself, which is created along
        // with any missing parents; failures are caught by the is_directory check below.
        std::filesystem::create_directories(std::filesystem::path(images).parent_path(), ec);
        if (!std::filesystem::is_directory(images, ec))
            throw std::runtime_error("cannot create " + images);
        for (const CardFile& file : CardFileNames()) {
            // Longer file names are the alternative set: the seven-character "Acg.bmp" is
            // alternative, a six-character name is not.
            const bool alternative = file.name.size() > 6; // Acg.bmp, Adb.bmp
            WriteBitmap(DrawCard(file.suit, file.rank, alternative), images + file.name);
        }
        // One back per folder, under the fixed name back.bmp.
        WriteBitmap(DrawCardBack(), images + "back.bmp");
    }
}

// A table of the fixed table size, every pixel the felt colour, ready for PlaceCard.
platform::RgbImage EmptyTable() {
    return platform::RgbImage(kTableWidth, kTableHeight, kFeltColour);
}

void PlaceCard(platform::RgbImage& table, const platform::RgbImage& card, int stripLeft,
               int stripTop) {
    // The compared strip begins one pixel inside the card, at (1, 1), so the card's corner lies
    // one pixel up and left of the strip position given; pixels that fall outside the table are
    // skipped, so a card may overhang an edge.
    const int left = stripLeft - 1, top = stripTop - 1;
    for (int y = 0; y < card.height; ++y) {
        if (top + y < 0 || top + y >= table.height) continue;
        for (int x = 0; x < card.width; ++x) {
            if (left + x < 0 || left + x >= table.width) continue;
            table.At(left + x, top + y) = card.At(x, y);
        }
    }
}

} // namespace quorvel::deck
