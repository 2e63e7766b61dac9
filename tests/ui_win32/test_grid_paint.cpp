// The results grid as it paints: cell geometry, grid lines, the colours of
// headings and body, and where each cell's text lands.
#include "fake_desktop.h"
#include "win32_test_helpers.h"

namespace quorvel::test {
namespace {

// The main window is built hidden on an in-memory desktop. sg_ refers to its grid, and form_ is
// declared first so that it exists when sg_ is bound.
class GridPaintTest : public ::testing::Test {
  protected:
    platform::FakeDesktop desktop_;
    TMainForm form_{&desktop_, false};
    TResultsGrid& sg_ = *form_.sg;

    // The canvas matches the grid's client size and is first filled with RGB(1, 2, 3). Any pixel
    // the paint leaves out keeps that colour and shows up in comparisons.
    std::unique_ptr<Canvas> Paint() {
        RECT client{};
        GetClientRect(sg_.Handle(), &client);
        auto canvas = std::make_unique<Canvas>(client.right, client.bottom, RGB(1, 2, 3));
        sg_.Paint(canvas->Dc());
        return canvas;
    }
    // The cell without its one-pixel raised edge.
    RECT Inside(int col, int row) const {
        RECT r = sg_.CellRect(col, row);
        InflateRect(&r, -1, -1);
        return r;
    }
    // Cells with both col and row at least 1 are body cells in the window colour; row 0 and column
    // 0 are headings in the button face colour. So (5, 2) gets the window colour, and (0, 2) and
    // (5, 0) get the button face.
    static COLORREF Fill(int col, int row) {
        return GetSysColor(col >= 1 && row >= 1 ? COLOR_WINDOW : COLOR_BTNFACE);
    }
    // The ink of text drawn with its advance starting at x = 0 and its
    // character cell's top at y = 0: the offsets every correctly placed copy shows.
    RECT ReferenceInk(const std::wstring& text, COLORREF background) const {
        // The text is drawn at (40, 10) on a canvas 80 pixels wider and 20 pixels taller than its
        // extent, so overhanging ink is not clipped. Shifting the ink box by (-40, -10) gives its
        // offsets from the text origin; ink starting at x = 41 gives 1.
        const SIZE size = TextSize(sg_.Font(), text);
        Canvas canvas(size.cx + 80, size.cy + 20, background);
        SelectObject(canvas.Dc(), sg_.Font());
        SetBkColor(canvas.Dc(), background);
        SetTextColor(canvas.Dc(), GetSysColor(COLOR_WINDOWTEXT));
        TextOutW(canvas.Dc(), 40, 10, text.c_str(), static_cast<int>(text.size()));
        const auto ink = canvas.InkBox(RECT{0, 0, canvas.Width(), canvas.Height()}, background);
        // EXPECT is used rather than ASSERT because the function returns a value; with no ink the
        // result is an all-zero rectangle.
        EXPECT_TRUE(ink.has_value());
        RECT box = ink.value_or(RECT{});
        OffsetRect(&box, -40, -10);
        return box;
    }
};

TEST_F(GridPaintTest, TenByFourCellsOfSixtyFiveBySeventeenWithOneLineBetween) {
    RECT client{};
    GetClientRect(sg_.Handle(), &client);
    EXPECT_EQ(client, (RECT{0, 0, 665, 77}));
    for (int col = 0; col < 10; ++col) {
        for (int row = 0; row < 4; ++row) {
            const RECT r = sg_.CellRect(col, row);
            EXPECT_EQ(r.right - r.left, 65);
            EXPECT_EQ(r.bottom - r.top, 17);
            // A column's left edge is the previous cell's right + 1. Since a RECT's right is
            // exclusive, the one-pixel line is the column at the previous right, and the same
            // holds for rows.
            if (col > 0) {
                EXPECT_EQ(r.left, sg_.CellRect(col - 1, row).right + 1);
            }
            if (row > 0) {
                EXPECT_EQ(r.top, sg_.CellRect(col, row - 1).bottom + 1);
            }
            RECT inside{};
            EXPECT_TRUE(IntersectRect(&inside, &r, &client) && inside == r);
        }
    }
    // The painted lines fall where the cells say: one pixel right of and below each.
    const auto canvas = Paint();
    for (int col = 0; col < 10; ++col) {
        const RECT r = sg_.CellRect(col, 2);
        // The line right of column 0 has the fixed-line colour; the lines right of the other
        // columns have the body colour. r.right - 2 lies clear of the one-pixel edge that Inside
        // trims, so it shows the cell's fill.
        const COLORREF line = canvas->Pixel(r.right, (r.top + r.bottom) / 2);
        EXPECT_EQ(line, col == 0 ? TResultsGrid::kFixedLineColor : TResultsGrid::kBodyLineColor)
            << col;
        EXPECT_EQ(canvas->Pixel(r.right - 2, (r.top + r.bottom) / 2), Fill(col, 2)) << col;
    }
    for (int row = 0; row < 4; ++row) {
        const RECT r = sg_.CellRect(5, row);
        // Sampled under column 5, the line below row 0 has the fixed-line colour and the lines
        // below rows 1 to 3 have the body colour.
        const COLORREF line = canvas->Pixel((r.left + r.right) / 2, r.bottom);
        EXPECT_EQ(line, row == 0 ? TResultsGrid::kFixedLineColor : TResultsGrid::kBodyLineColor)
            << row;
    }
}

TEST_F(GridPaintTest, HeadingsInButtonFaceAndBodyInWindowColour) {
    // If the two system colours were equal, headings and body could not be told apart, so the test
    // stops.
    ASSERT_NE(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOW)) << "the test could not tell";
    for (int col = 0; col < 10; ++col) form_.Core().View.Cells(col, 0).clear();
    for (int row = 0; row < 4; ++row) form_.Core().View.Cells(0, row).clear();
    // The headings are cleared in the model and SyncView copies the model into the grid, so every
    // sampled cell is empty.
    form_.SyncView();
    const auto canvas = Paint();
    struct CellCase {
        int col, row;
        int colour;
    };
    const CellCase cases[] = {{0, 0, COLOR_BTNFACE}, {5, 0, COLOR_BTNFACE}, {9, 0, COLOR_BTNFACE},
                              {0, 1, COLOR_BTNFACE}, {0, 3, COLOR_BTNFACE}, {1, 1, COLOR_WINDOW},
                              {5, 2, COLOR_WINDOW},  {9, 3, COLOR_WINDOW}};
    for (const CellCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
        // Empty cells show their background and nothing else.
        EXPECT_FALSE(canvas->InkBox(Inside(c.col, c.row), GetSysColor(c.colour)).has_value());
        EXPECT_EQ(TResultsGrid::CellColor(c.col, c.row), GetSysColor(c.colour));
    }
    // A heading cell is raised: light above, shadow below.
    const RECT heading = sg_.CellRect(5, 0);
    // On the raised heading cell, the top pixel row is the highlight colour and the bottom pixel
    // row is the shadow colour.
    EXPECT_EQ(canvas->Pixel(heading.left + 5, heading.top), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(canvas->Pixel(heading.left + 5, heading.bottom - 1), GetSysColor(COLOR_BTNSHADOW));
}

TEST_F(GridPaintTest, CellTextsSitWhereTheAlignmentPutsThem) {
    struct AlignCase {
        int col, row;
        const wchar_t* text;
        UINT align;
    };
    const AlignCase cases[] = {
        {5, 2, L"19.1", TA_RIGHT},         {1, 1, L"0", TA_RIGHT},
        {9, 3, L"1080.0", TA_RIGHT},       {3, 3, L"-", TA_RIGHT},
        {4, 0, L"3 of a Kind", TA_CENTER}, {1, 0, L"High Card", TA_CENTER},
        {0, 0, L"for River:", TA_CENTER},  {0, 2, L"Chance %", TA_LEFT},
        {0, 3, L"Odds 1:", TA_LEFT},
    };
    for (const auto& c : cases) form_.Core().View.Cells(c.col, c.row) = Narrow(c.text);
    form_.SyncView();
    const auto canvas = Paint();
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        const RECT cell = sg_.CellRect(c.col, c.row);
        const int width = TextSize(sg_.Font(), c.text).cx;
        // Left-aligned text starts at left + 2. Right-aligned text starts so that it ends 10
        // pixels before the cell's right edge. Centred text starts at the midpoint minus half its
        // width: for a cell from 330 to 395 and a 20-pixel text, right alignment gives 365 and
        // centring gives 362 - 10 = 352.
        int start = cell.left + 2;
        if (c.align == TA_RIGHT) start = cell.right - 10 - width;
        if (c.align == TA_CENTER) start = (cell.left + cell.right) / 2 - width / 2;
        const auto ink = canvas->InkBox(Inside(c.col, c.row), Fill(c.col, c.row));
        ASSERT_TRUE(ink.has_value());
        RECT expected = ReferenceInk(c.text, Fill(c.col, c.row));
        // The reference ink, moved to the computed origin with its top at cell top + 2, must equal
        // the painted ink box exactly.
        OffsetRect(&expected, start, cell.top + 2);
        EXPECT_EQ(*ink, expected);
        if (c.align == TA_RIGHT) {
            // Nothing in the last 10 columns of the cell: the figure ends left of right - 10.
            EXPECT_LE(ink->right, cell.right - 10);
            // A right-aligned figure's ink ends between right - 12 and right - 10.
            EXPECT_GE(ink->right, cell.right - 12);
        }
        if (c.align == TA_CENTER) {
            // A centred text's left and right margins may differ by at most 2 pixels.
            EXPECT_LE(std::abs((ink->left - cell.left) - (cell.right - ink->right)), 2);
        }
    }
}

TEST_F(GridPaintTest, TextsAreClippedToTheirCells) {
    // Nineteen characters overflow a 65-pixel cell. The neighbouring headings are cleared, so any
    // ink found in them can only come from the overflow.
    form_.Core().View.Cells(3, 1) = "8888888888888888888";
    form_.Core().View.Cells(5, 0) = "WWWWWWWWWWWWWWWWWWW";
    form_.Core().View.Cells(4, 0).clear();
    form_.Core().View.Cells(6, 0).clear();
    form_.SyncView();
    const auto canvas = Paint();
    // The long texts fill their own cells ...
    EXPECT_TRUE(canvas->InkBox(Inside(3, 1), Fill(3, 1)).has_value());
    EXPECT_TRUE(canvas->InkBox(Inside(5, 0), Fill(5, 0)).has_value());
    // ... and leave every neighbour untouched.
    for (const POINT cell : {POINT{2, 1}, POINT{4, 1}, POINT{3, 2}, POINT{4, 0}, POINT{6, 0}})
        EXPECT_FALSE(canvas->InkBox(Inside(cell.x, cell.y), Fill(cell.x, cell.y)).has_value())
            << cell.x << "," << cell.y;
}

// The hand's label reaches into the grid's top edge, as in the Qt window,
// where the grid lies over it. Repainted for a new hand, the label must not
// cover the edge: the window shows the grid whole.
TEST_F(GridPaintTest, TheWindowShowsTheGridWholeAfterTheHandsNameChanges) {
    // The window is shown without activation and captured once, so everything is painted before
    // the hand's name changes.
    ShowWindow(form_.Handle(), SW_SHOWNOACTIVATE);
    Capture(form_.Handle());
    const RECT grid = ChildRect(sg_.Handle());
    RECT hand = ChildRect(form_.lblHand->Handle()), overlap{};
    // The label and the grid must overlap, or there would be nothing to check.
    ASSERT_TRUE(IntersectRect(&overlap, &hand, &grid)) << "nothing to show";
    form_.Core().View.lblHand = "Full House";
    form_.SyncView();
    // UpdateWindow makes the label handle its pending repaint now, so the capture includes it.
    UpdateWindow(form_.lblHand->Handle());
    const auto screen = CaptureAsItIs(form_.Handle());
    const auto painted = Paint();
    int differing = 0;
    std::string first;
    // Each grid pixel on screen is compared with the off-screen paint. The post-increment test
    // records only the first differing position.
    for (int y = 0; y < painted->Height(); ++y)
        for (int x = 0; x < painted->Width(); ++x)
            if (screen->Pixel(grid.left + x, grid.top + y) != painted->Pixel(x, y) &&
                differing++ == 0)
                first = " first at (" + std::to_string(grid.left + x) + ", " +
                        std::to_string(grid.top + y) + ")";
    EXPECT_EQ(differing, 0) << "pixels of the grid not on screen," << first;
    // The sunken edge's top line runs the grid's whole width.
    std::vector<int> gaps;
    // The top line of the grid must be the shadow colour from left to right - 2; the last column
    // is not checked.
    for (int x = grid.left; x < grid.right - 1; ++x)
        if (screen->Pixel(x, grid.top) != GetSysColor(COLOR_BTNSHADOW)) gaps.push_back(x);
    // gtest evaluates the streamed message only on failure, so front() and back() run only when
    // gaps is not empty.
    EXPECT_TRUE(gaps.empty()) << "the top edge at y " << grid.top << " is missing from x "
                              << gaps.front() << " to " << gaps.back();
}

// The captured grid must match the off-screen Paint pixel for pixel; differing counts the
// mismatches.
TEST_F(GridPaintTest, TheScreenShowsWhatPaintDraws) {
    form_.Core().View.Cells(5, 2) = "19.1";
    form_.SyncView();
    ShowWindow(form_.Handle(), SW_SHOWNOACTIVATE);
    const auto screen = Capture(sg_.Handle());
    const auto painted = Paint();
    int differing = 0;
    for (int y = 0; y < painted->Height(); ++y)
        for (int x = 0; x < painted->Width(); ++x)
            differing += screen->Pixel(x, y) != painted->Pixel(x, y);
    EXPECT_EQ(differing, 0);
}

} // namespace
} // namespace quorvel::test
