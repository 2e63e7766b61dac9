// Where our boxes go so that they do not cover the table we read: the places
// tried in order, the screen's edges, and the least covering place when no
// place is clear.
#include <gtest/gtest.h>

#include "table/client_profile.h"
#include "tracker/box_placement.h"

namespace quorvel {
namespace {

using platform::WindowRect;

// The demo table moved to the top-left corner and the calculator below it,
// with the card places of the built-in clients.
BoxSurroundings Arranged(const WindowRect& screen) {
    BoxSurroundings around;
    around.screen = screen;
    around.table = {4, 0, 804, 460};
    around.mainWindow = WindowRect{4, 461, 684, 577};
    const ClientProfile& p = kPartyPokerProfile;
    const auto add = [&](int x, int y) {
        around.cardPlaces.push_back({4 + x, y, 4 + x + p.StripWidth, y + p.StripHeight});
    };
    for (int seat = 1; seat <= 10; ++seat) {
        add(p.SeatLeft[seat], p.SeatTop[seat]);
        add(p.SeatLeft[seat] + p.SecondCardOffset, p.SeatTop[seat] + p.SecondCardDrop);
    }
    for (int card = 1; card <= 5; ++card) add(p.BoardCardLeft[card], p.BoardCardTop);
    return around;
}

// The About box, centred on a 1280 x 1024 screen.
constexpr WindowRect kCentredBox{437, 328, 842, 694};

TEST(BoxPlacement, TakesTheFirstPlaceClearOfTableAndCalculatorThatFitsTheScreen) {
    struct Case {
        const char* what;
        WindowRect screen;
        WindowRect expected;
    };
    const Case cases[] = {
        {"below the calculator", {0, 0, 1280, 1024}, {4, 578, 409, 944}},
        {"too low a screen: right of the table", {0, 0, 1280, 800}, {805, 0, 1210, 366}},
        {"too narrow for that: right of the calculator", {0, 0, 1100, 900}, {685, 461, 1090, 827}},
        {"a screen with a panel on the left", {60, 0, 1280, 1024}, {60, 578, 465, 944}},
    };
    for (const Case& c : cases) {
        const auto placed = PlaceBoxClear(kCentredBox, Arranged(c.screen));
        ASSERT_TRUE(placed) << c.what;
        EXPECT_EQ(*placed, c.expected) << c.what;
    }
}

TEST(BoxPlacement, ABoxOffTheTableStays) {
    const BoxSurroundings around = Arranged({0, 0, 1280, 1024});
    for (const WindowRect& box : {WindowRect{805, 0, 1210, 366}, WindowRect{700, 600, 1105, 966},
                                  WindowRect{4, 461, 409, 827}}) // over the calculator only
        EXPECT_FALSE(PlaceBoxClear(box, around)) << box.left << "," << box.top;
}

TEST(BoxPlacement, CoversTheCalculatorRatherThanTheTable) {
    // Room right of the calculator only, and that overlaps it: clear of the
    // table comes before clear of both.
    const auto placed = PlaceBoxClear(kCentredBox, Arranged({0, 0, 900, 830}));
    ASSERT_TRUE(placed);
    EXPECT_EQ(*placed, (WindowRect{4, 464, 409, 830}));
}

TEST(BoxPlacement, WithoutRoomOffTheTableCoversTheLeastOfTheCardPlaces) {
    // A screen hardly larger than the table: every place overlaps it.
    const WindowRect screen{0, 0, 810, 700};
    const BoxSurroundings around = Arranged(screen);
    const auto placed = PlaceBoxClear(kCentredBox, around);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->Width(), kCentredBox.Width());
    EXPECT_EQ(placed->Height(), kCentredBox.Height());
    EXPECT_TRUE(placed->left >= 0 && placed->top >= 0 && placed->right <= screen.right &&
                placed->bottom <= screen.bottom);
    // Pixel by pixel, no place on this screen covers less.
    long long least = -1;
    for (int top = 0; top + kCentredBox.Height() <= screen.bottom; ++top)
        for (int left = 0; left + kCentredBox.Width() <= screen.right; ++left) {
            const WindowRect c{left, top, left + kCentredBox.Width(), top + kCentredBox.Height()};
            const long long covered = CoveredCardArea(c, around);
            if (least < 0 || covered < least) least = covered;
        }
    EXPECT_EQ(CoveredCardArea(*placed, around), least);
    EXPECT_LT(least, 3 * kPartyPokerProfile.StripWidth * kPartyPokerProfile.StripHeight)
        << "less than three cards' strips";
}

TEST(BoxPlacement, WithoutACalculatorTriesRightOfTheTableFirst) {
    BoxSurroundings around = Arranged({0, 0, 1280, 1024});
    around.mainWindow.reset();
    const auto placed = PlaceBoxClear(kCentredBox, around);
    ASSERT_TRUE(placed);
    EXPECT_EQ(*placed, (WindowRect{805, 0, 1210, 366}));
}

} // namespace
} // namespace quorvel
