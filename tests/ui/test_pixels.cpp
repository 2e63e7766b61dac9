// What the grid and the About box put on the screen, read back from the
// rendered pixels.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <optional>

#include "ui_test_helpers.h"

namespace quorvel::test {
namespace {

// Bounding box of the pixels in area that differ from background.
std::optional<QRect> InkBox(const QImage& image, const QRect& area, QRgb background) {
    // The extremes start inverted, so the first differing pixel sets all four. If no pixel
    // differs, left stays greater than right.
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Only RGB is compared; the alpha byte is masked off.
            if ((image.pixel(x, y) & 0xFFFFFF) == (background & 0xFFFFFF)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (left > right) return std::nullopt;
    // Both corners are inclusive, so a single differing pixel gives a 1×1 box.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The ink of text drawn with its advance starting at x = 0 and its character
// cell's top at y = 0: the offsets every correctly placed copy must show.
QRect ReferenceInk(const QFont& font, const QString& text, QRgb background) {
    const QFontMetrics metrics(font);
    // 40 px of margin on each side and 10 px above and below keep overhanging glyph parts inside
    // the image.
    QImage image(metrics.horizontalAdvance(text) + 80, metrics.height() + 20, QImage::Format_RGB32);
    image.fill(background);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // The baseline is placed at 10 + ascent so that the character cell's top sits at y = 10.
        painter.drawText(QPoint(40, 10 + metrics.ascent()), text);
    }
    const auto ink = InkBox(image, image.rect(), background);
    EXPECT_TRUE(ink.has_value());
    // Shifting back by (-40, -10) makes the box relative to the advance start and the cell top.
    return ink ? ink->translated(-40, -10) : QRect();
}

class GridPixelsTest : public ::testing::Test {
  protected:
    std::unique_ptr<TMainForm> form = std::make_unique<TMainForm>();

    void SetUp() override {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Converts to RGB32 so the pixels compare in the same format as ReferenceInk's image.
    QImage Grab() { return form->sg->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The cell without its one-pixel raised edge.
    QRect Inside(int col, int row) { return form->sg->CellRect(col, row).adjusted(1, 1, -1, -1); }
    QRgb Fill(int col, int row) { return form->sg->CellColor(col, row).rgb(); }
};

struct AlignCase {
    int col, row;
    const char* text;
    TextAlign align;
};

TEST_F(GridPixelsTest, CellTextsSitWhereTheAlignmentPutsThem) {
    // Covers right-aligned figures, centred headings including the corner, and left-aligned row
    // labels.
    const AlignCase cases[] = {
        {5, 2, "19.1", TextAlign::Right},         {1, 1, "0", TextAlign::Right},
        {9, 3, "1080.0", TextAlign::Right},       {3, 3, "-", TextAlign::Right},
        {4, 0, "3 of a Kind", TextAlign::Center}, {1, 0, "High Card", TextAlign::Center},
        {0, 0, "for River:", TextAlign::Center},  {0, 2, "Chance %", TextAlign::Left},
        {0, 3, "Odds 1:", TextAlign::Left},
    };
    // Texts are written into the core's view and pushed to the grid by SyncView before grabbing.
    for (const auto& c : cases) form->Core().View.Cells(c.col, c.row) = c.text;
    form->SyncView();
    const QImage image = Grab();
    const QFontMetrics metrics(form->sg->font());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QRect cell = form->sg->CellRect(c.col, c.row);
        const int left = cell.x(), top = cell.y(), right = cell.x() + cell.width();
        const int width = metrics.horizontalAdvance(c.text);
        // Left-aligned text starts 2 px in; right-aligned text ends 10 px before the exclusive
        // right edge; centred text starts half its width before the midpoint. Example: a cell at x
        // = 66 has right = 131, so a 20 px figure starts at 131 - 10 - 20 = 101.
        int start = left + 2;
        if (c.align == TextAlign::Right) start = right - 10 - width;
        if (c.align == TextAlign::Center) start = (left + right) / 2 - width / 2;
        const auto ink = InkBox(image, Inside(c.col, c.row), Fill(c.col, c.row));
        ASSERT_TRUE(ink.has_value());
        const QRect expected =
            ReferenceInk(form->sg->font(), c.text, Fill(c.col, c.row)).translated(start, top + 2);
        EXPECT_EQ(*ink, expected);
        if (c.align == TextAlign::Right) {
            // Nothing in the last 10 columns of the cell: the figure ends left of right - 10.
            EXPECT_LT(ink->right(), right - 10);
            // The right-aligned ink must also end no more than 2 px further in.
            EXPECT_GE(ink->right(), right - 12);
        }
        if (c.align == TextAlign::Center) {
            // Centred ink must have equal margins to both cell edges, within 2 px.
            const int marginLeft = ink->left() - left;
            const int marginRight = right - 1 - ink->right();
            EXPECT_LE(std::abs(marginLeft - marginRight), 2);
        }
    }
}

TEST_F(GridPixelsTest, TextsAreClippedToTheirCells) {
    // An overlong figure and an overlong heading, with the neighbouring headings emptied, so any
    // text spilling past its cell would show up as ink.
    form->Core().View.Cells(3, 1) = "8888888888888888888";
    form->Core().View.Cells(5, 0) = "WWWWWWWWWWWWWWWWWWW";
    form->Core().View.Cells(4, 0).clear();
    form->Core().View.Cells(6, 0).clear();
    form->SyncView();
    const QImage image = Grab();
    // The long texts fill their own cells ...
    EXPECT_TRUE(InkBox(image, Inside(3, 1), Fill(3, 1)).has_value());
    // ... and leave every neighbour untouched.
    for (const QPoint cell : {QPoint(2, 1), QPoint(4, 1), QPoint(3, 2)})
        EXPECT_FALSE(InkBox(image, Inside(cell.x(), cell.y()), Fill(cell.x(), cell.y())))
            << cell.x() << "," << cell.y();
    EXPECT_TRUE(InkBox(image, Inside(5, 0), Fill(5, 0)).has_value());
    for (const int col : {4, 6}) EXPECT_FALSE(InkBox(image, Inside(col, 0), Fill(col, 0))) << col;
}

TEST_F(GridPixelsTest, GridLinesAndCellColours) {
    // Cells are emptied so that only their backgrounds can appear.
    form->Core().View.Cells(5, 0).clear();
    form->Core().View.Cells(5, 2).clear();
    form->SyncView();
    const QImage image = Grab();
    const TResultsGrid& sg = *form->sg;
    // Empty cells show just their background.
    EXPECT_FALSE(InkBox(image, Inside(5, 2), Fill(5, 2)));
    EXPECT_FALSE(InkBox(image, Inside(5, 0), Fill(5, 0)));
    EXPECT_EQ(QColor(image.pixel(Inside(5, 2).center())), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(Inside(5, 0).center())), sg.palette().color(QPalette::Button));
    // Headings must differ from the white body, or the colour check above would prove nothing.
    EXPECT_NE(sg.palette().color(QPalette::Button), QColor(Qt::white));
    // A line between every pair of neighbours, body and headings alike.
    const QRect body = sg.CellRect(5, 2), heading = sg.CellRect(5, 0);
    // Each point lies one pixel right of or below a cell, on the line between neighbours; that
    // line must be neither body nor heading colour.
    for (const QPoint p :
         {QPoint(body.right() + 1, body.center().y()), QPoint(body.center().x(), body.bottom() + 1),
          QPoint(heading.right() + 1, heading.center().y()),
          QPoint(heading.center().x(), heading.bottom() + 1)}) {
        const QColor line(image.pixel(p));
        EXPECT_NE(line, QColor(Qt::white)) << p.x() << "," << p.y();
        EXPECT_NE(line, sg.palette().color(QPalette::Button)) << p.x() << "," << p.y();
    }
}

TEST_F(GridPixelsTest, WindowIsWhiteAroundTheControls) {
    const QImage image = form->grab().toImage();
    EXPECT_EQ(image.size(), QSize(680, 116));
    // Points near the corners and one below the grid must all show the white window background.
    for (const QPoint p : {QPoint(2, 2), QPoint(677, 2), QPoint(677, 113), QPoint(300, 110)})
        EXPECT_EQ(QColor(image.pixel(p)), QColor(Qt::white)) << p.x() << "," << p.y();
    // The status line's text is drawn, in black, inside its label.
    const QRect info = form->lblInfo->geometry();
    // The form is grabbed, so the label's geometry is already in image coordinates.
    const auto ink = InkBox(image, info, qRgb(255, 255, 255));
    ASSERT_TRUE(ink.has_value());
    // Centred status text has equal left and right margins inside the label, within 2 px.
    EXPECT_LE(std::abs((ink->left() - info.left()) - (info.right() - ink->right())), 2);
}

// The border shape is shrunk to 50×50 before each showing, yet the frame must still run along all
// four edges of the 405×366 box, both the first time and after a hide.
TEST(AboutPixels, FrameRunsAlongAllFourEdgesAtEveryShowing) {
    TAboutBoxFrm about;
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        about.shpBorder->setGeometry(5, 5, 50, 50);
        about.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        const QImage image = about.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(image.size(), QSize(405, 366));
        const QColor black(Qt::black), white(Qt::white);
        // Sampling every 4 px along each edge is enough to catch a missing or shortened frame
        // side.
        for (int x = 0; x < 405; x += 4) {
            EXPECT_EQ(QColor(image.pixel(x, 0)), black) << x;
            EXPECT_EQ(QColor(image.pixel(x, 365)), black) << x;
        }
        for (int y = 0; y < 366; y += 4) {
            EXPECT_EQ(QColor(image.pixel(0, y)), black) << y;
            EXPECT_EQ(QColor(image.pixel(404, y)), black) << y;
        }
        // A thin frame: white right inside it.
        for (const QPoint p :
             {QPoint(1, 1), QPoint(403, 1), QPoint(1, 364), QPoint(403, 364), QPoint(6, 6)})
            EXPECT_EQ(QColor(image.pixel(p)), white) << p.x() << "," << p.y();
        // Hiding first makes the second iteration a new showing rather than a repaint.
        about.hide();
    }
}

} // namespace
} // namespace quorvel::test
