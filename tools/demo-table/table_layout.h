// What the table shows around the cards, where and in which colours: one
// layout for every front end, so a table looks the same whichever draws it.
// Rectangles are in the window's pixels, x to the right and y down.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dealer.h"

namespace quorvel::demo {

inline constexpr int kTableWidth = 800;
inline constexpr int kTableHeight = 460;

struct Colour {
    std::uint8_t r, g, b;
};

struct Point {
    int x, y;
};

struct Box {
    int left, top, width, height;
};

// Everything but the cards keeps its blue below 0xF0, so nothing drawn on the
// felt, under a seat's probe, can pass for a white card face.
inline constexpr Colour kRoom{24, 28, 36};
inline constexpr Colour kRailOuter{104, 64, 36};
inline constexpr Colour kRailInner{58, 33, 18};
inline constexpr Colour kRailEdge{30, 18, 10};
inline constexpr Colour kFeltCentre{46, 132, 76};
inline constexpr Colour kFeltEdge{22, 90, 48};
inline constexpr Colour kFeltLine{70, 150, 96};
inline constexpr Colour kPlate{30, 34, 42};
inline constexpr Colour kPlateEdge{110, 116, 128};
inline constexpr Colour kHeroEdge{226, 182, 64};
inline constexpr Colour kName{236, 236, 226};
inline constexpr Colour kOutName{140, 140, 140};
inline constexpr Colour kStack{196, 222, 150};
inline constexpr Colour kButton{236, 230, 204};
inline constexpr Colour kButtonEdge{90, 84, 60};
inline constexpr Colour kButtonText{30, 30, 30};
inline constexpr Colour kPotText{240, 226, 160};
inline constexpr Colour kLogo{60, 148, 92};

// The wooden rail is an ellipse in this box, 2 px edge; its colour turns from
// inner to outer over the last 15 % of a circle of half the box's width. The
// felt lies kFeltInset inside it, shaded from the centre out the same way,
// with a 1.5 px line kFeltLineInset inside the felt.
inline constexpr Box kRail{36, 34, 728, 376};
inline constexpr double kRailInnerStop = 0.85;
inline constexpr double kRailEdgeWidth = 2;
inline constexpr int kFeltInset = 16;
inline constexpr Point kFeltLineInset{40, 34};
inline constexpr double kFeltLineWidth = 1.5;

// Texts in the font of the table (Liberation Sans) at these pixel sizes,
// centred in their boxes; the hand number starts at a baseline point.
inline constexpr Box kLogoBox{250, 250, 290, 36};
inline constexpr int kLogoPixels = 30; // bold
inline constexpr int kLogoSpacing = 6; // extra pixels after each letter
inline constexpr Box kSubtitleBox{250, 286, 290, 18};
inline constexpr int kSubtitlePixels = 12;
inline constexpr Point kHandTextAt{8, 18};
inline constexpr int kHandTextPixels = 12;
inline constexpr Box kPotBox{250, 128, 286, 22};
inline constexpr int kPotPixels = 15; // bold

// An empty board spot: a 1 px rounded outline on the card's outer pixels.
inline constexpr double kSpotRadius = 4;

// Name plates and dealer button spots, clear of every seat's cards and the
// board. A plate has a 1 px edge (2 px for the player) and rounded corners;
// its name (bold) and stack lie in the two boxes, relative to the plate.
inline constexpr int kPlateWidth = 96;
inline constexpr int kPlateHeight = 34;
inline constexpr double kPlateRadius = 7;
inline constexpr Box kPlateNameBox{0, 2, 96, 15};
inline constexpr Box kPlateStackBox{0, 17, 96, 15};
inline constexpr int kPlatePixels = 12;
inline constexpr std::array<Point, kSeatCount + 1> kPlates = {
    Point{0, 0},     Point{414, 24},  Point{640, 116}, Point{582, 206},
    Point{650, 376}, Point{441, 413}, Point{195, 415}, Point{92, 306},
    Point{80, 200},  Point{100, 70},  Point{292, 46}};
// The button: a disc of this radius about the point, 1.5 px edge, "D" (bold)
// centred on it.
inline constexpr std::array<Point, kSeatCount + 1> kButtons = {
    Point{0, 0},     Point{462, 78},  Point{620, 164}, Point{622, 262},
    Point{626, 346}, Point{426, 372}, Point{302, 372}, Point{116, 284},
    Point{192, 217}, Point{130, 126}, Point{314, 100}};
inline constexpr int kButtonRadius = 11;
inline constexpr double kButtonEdgeWidth = 1.5;
inline constexpr int kButtonPixels = 13;

// "$12.50", or "1250" at a play-money table.
std::string Money(int cents, bool playMoney);

// The line under the logo.
std::string Subtitle(bool playMoney);
// "Hand #12", empty before the first hand.
std::string HandText(const TableState& state);
// The pot, or what the table waits for between hands.
std::string PotText(const TableState& state, bool playMoney);

// A seat's plate.
struct SeatView {
    bool hero = false;   // the player's seat, in a hand: gold edge
    bool inHand = false; // holds cards: bright texts
    std::string name;
    std::string stack; // "Folded" for a seat out of the hand
};
SeatView ViewOfSeat(const TableState& state, int seat, bool playMoney);

} // namespace quorvel::demo
