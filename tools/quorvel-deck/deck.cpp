#include "deck.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <stdexcept>
#include <string_view>

#include "table/card_library.h"

namespace quorvel::deck {

namespace {

// Index glyphs, drawn pixel by pixel so they stay crisp at this size. Each
// rank is 11 x 19 and each suit 11 x 16; '#' is ink.
constexpr int kRankW = 11, kRankH = 19;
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
constexpr int kSuitLeft = 2, kSuitTop = 23;

QColor InkColour(int suit, bool alternative) {
    switch (suit) {
    case 0:
        return alternative ? QColor(0, 102, 0) : QColor(0, 0, 0);
    case 1:
        return alternative ? QColor(0, 102, 204) : QColor(204, 0, 0);
    case 2:
        return QColor(204, 0, 0);
    default:
        return QColor(0, 0, 0);
    }
}

template <typename Glyph>
void PaintGlyph(QImage& image, const Glyph& glyph, int left, int top, QRgb ink) {
    for (int y = 0; y < static_cast<int>(glyph.size()); ++y)
        for (int x = 0; x < static_cast<int>(glyph[y].size()); ++x)
            if (glyph[y][x] == '#') image.setPixel(left + x, top + y, ink);
}

// A suit symbol as a smooth shape in a 1 x 1 box, for the large centre pip.
QPainterPath SuitPath(int suit) {
    QPainterPath path;
    switch (suit) {
    case 0: // clubs
        path.addEllipse(QRectF(0.30, 0.00, 0.40, 0.40));
        path.addEllipse(QRectF(0.02, 0.32, 0.40, 0.40));
        path.addEllipse(QRectF(0.58, 0.32, 0.40, 0.40));
        path.moveTo(0.45, 0.45);
        path.lineTo(0.55, 0.45);
        path.lineTo(0.68, 1.00);
        path.lineTo(0.32, 1.00);
        path.closeSubpath();
        break;
    case 1: // diamonds
        path.moveTo(0.50, 0.00);
        path.lineTo(0.90, 0.50);
        path.lineTo(0.50, 1.00);
        path.lineTo(0.10, 0.50);
        path.closeSubpath();
        break;
    case 2: // hearts
        path.moveTo(0.50, 0.25);
        path.cubicTo(0.50, 0.00, 0.00, 0.00, 0.00, 0.30);
        path.cubicTo(0.00, 0.60, 0.40, 0.75, 0.50, 1.00);
        path.cubicTo(0.60, 0.75, 1.00, 0.60, 1.00, 0.30);
        path.cubicTo(1.00, 0.00, 0.50, 0.00, 0.50, 0.25);
        break;
    default: // spades
        path.moveTo(0.50, 0.00);
        path.cubicTo(0.60, 0.25, 1.00, 0.35, 1.00, 0.62);
        path.cubicTo(1.00, 0.85, 0.65, 0.88, 0.53, 0.72);
        path.lineTo(0.66, 1.00);
        path.lineTo(0.34, 1.00);
        path.lineTo(0.47, 0.72);
        path.cubicTo(0.35, 0.88, 0.00, 0.85, 0.00, 0.62);
        path.cubicTo(0.00, 0.35, 0.40, 0.25, 0.50, 0.00);
        break;
    }
    path.setFillRule(Qt::WindingFill);
    return path;
}

void SaveBitmap(const QImage& image, const QString& path) {
    // RGB888 makes Qt write a 24-bit bitmap.
    if (!image.convertToFormat(QImage::Format_RGB888).save(path, "BMP"))
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

QImage DrawCard(int suit, int rank, bool alternative) {
    QImage card(kCardWidth, kCardHeight, QImage::Format_RGB32);
    card.fill(Qt::white);
    const QColor ink = InkColour(suit, alternative);
    {
        QPainter painter(&card);
        // The border lies outside the compared strip (row 0 and column 0).
        painter.setPen(QColor(96, 96, 96));
        painter.drawRect(0, 0, kCardWidth - 1, kCardHeight - 1);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        QTransform box;
        box.translate(19, 22);
        box.scale(26, 30);
        painter.drawPath(box.map(SuitPath(suit)));
    }
    PaintGlyph(card, kRanks[rank], kRankLeft, kRankTop, ink.rgb());
    PaintGlyph(card, kSuits[suit], kSuitLeft, kSuitTop, ink.rgb());
    return card;
}

QImage DrawCardBack() {
    QImage back(kCardWidth, kCardHeight, QImage::Format_RGB32);
    // No white near the face-up probe: a back must never read as a face.
    back.fill(QColor(40, 60, 150));
    QPainter painter(&back);
    painter.setPen(QPen(QColor(90, 120, 210), 1));
    for (int d = -kCardHeight; d < kCardWidth; d += 6) {
        painter.drawLine(3 + d, 3, 3 + d + kCardHeight, 3 + kCardHeight);
        painter.drawLine(3 + d, kCardHeight - 3, 3 + d + kCardHeight, -3);
    }
    painter.setPen(QColor(96, 96, 96));
    painter.drawRect(0, 0, kCardWidth - 1, kCardHeight - 1);
    return back;
}

void WriteDeck(const std::string& folder) {
    for (int kind : {kPartyPoker, kEmpirePoker}) {
        const QString images = QString::fromStdString(ImageFolder(folder, kind));
        if (!QDir().mkpath(images))
            throw std::runtime_error("cannot create " + images.toStdString());
        for (const CardFile& file : CardFileNames()) {
            const bool alternative = file.name.size() > 6; // Acg.bmp, Adb.bmp
            SaveBitmap(DrawCard(file.suit, file.rank, alternative),
                       images + QString::fromStdString(file.name));
        }
        SaveBitmap(DrawCardBack(), images + "back.bmp");
    }
}

platform::RgbImage ToRgbImage(const QImage& image) {
    platform::RgbImage out(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) out.At(x, y) = image.pixel(x, y) & 0x00FFFFFF;
    return out;
}

platform::RgbImage EmptyTable() {
    return platform::RgbImage(kTableWidth, kTableHeight, kFeltColour);
}

void PlaceCard(platform::RgbImage& table, const QImage& card, int stripLeft, int stripTop) {
    const int left = stripLeft - 1, top = stripTop - 1;
    for (int y = 0; y < card.height(); ++y) {
        if (top + y < 0 || top + y >= table.height) continue;
        for (int x = 0; x < card.width(); ++x) {
            if (left + x < 0 || left + x >= table.width) continue;
            table.At(left + x, top + y) = card.pixel(x, y) & 0x00FFFFFF;
        }
    }
}

} // namespace quorvel::deck
