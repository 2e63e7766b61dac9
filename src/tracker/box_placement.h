// Where one of our boxes (the About box, a message box) goes so that it does
// not cover the table we read: the timers run while a box is open, and a card
// place under the box cannot be read. Pure geometry, in the desktop's
// placement coordinates.
#pragma once

#include <optional>
#include <vector>

#include "platform/desktop.h"

namespace quorvel {

struct BoxSurroundings {
    // The part of the screen a box may take.
    platform::WindowRect screen;
    // The table's outer rectangle.
    platform::WindowRect table;
    // Our main window, when it is on the desktop.
    std::optional<platform::WindowRect> mainWindow;
    // The places on the table where cards are read.
    std::vector<platform::WindowRect> cardPlaces;
};

// True when the two rectangles share a pixel.
bool Overlaps(const platform::WindowRect& a, const platform::WindowRect& b);

// The pixels of the card places that box covers.
long long CoveredCardArea(const platform::WindowRect& box, const BoxSurroundings& around);

// Where box should go, or nothing when it may stay where it is (it covers no
// part of the table). Clear of the table and of the main window if any place
// on the screen is: below the main window, right of the table, right of the
// main window, below, left of or above the table, in that order, moved along
// the edge into the screen where needed; else clear of the table alone; else
// where it covers least of the card places, then least of the table, then
// nearest to where it is.
std::optional<platform::WindowRect> PlaceBoxClear(const platform::WindowRect& box,
                                                  const BoxSurroundings& around);

} // namespace quorvel
