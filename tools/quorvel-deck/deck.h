// Our own deck: 78 card bitmaps with a white face and the rank and suit index
// drawn pixel by pixel in the corner strip, the way the poker clients lay
// their card files out, and the pieces to lay a table out of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace quorvel::deck {

inline constexpr int kCardWidth = 50;
inline constexpr int kCardHeight = 70;
// The table window's client area the seat and board positions fit in.
inline constexpr int kTableWidth = 800;
inline constexpr int kTableHeight = 460;
inline constexpr std::uint32_t kFeltColour = 0x1E6B34;

// One card face (suit 0..3, rank 1..13); alternative draws clubs green and
// diamonds blue as in a four-colour deck.
platform::RgbImage DrawCard(int suit, int rank, bool alternative);
// The back of a card, for face-down cards on a demo table.
platform::RgbImage DrawCardBack();

// Writes the 78 card files and back.bmp as 24-bit Windows bitmaps into
// folder/PartyPoker/Images/ and folder/EmpirePoker/Images/. Throws
// std::runtime_error naming the folder or file that could not be written.
void WriteDeck(const std::string& folder);

// The image as a 24-bit Windows bitmap file: bottom row first, rows padded to
// four bytes, no palette.
std::vector<std::uint8_t> EncodeBitmap(const platform::RgbImage& image);
// Writes EncodeBitmap(image) to path; throws std::runtime_error naming the file.
void WriteBitmap(const platform::RgbImage& image, const std::string& path);
// The pixels of a bitmap file as the card library decodes them; throws
// std::runtime_error naming the file when it cannot be read or decoded.
platform::RgbImage ReadBitmap(const std::string& path);

// An empty table of felt.
platform::RgbImage EmptyTable();
// Draws a card so that its corner strip lands at (stripLeft, stripTop), the
// way a client shows it at a seat or board position.
void PlaceCard(platform::RgbImage& table, const platform::RgbImage& card, int stripLeft,
               int stripTop);

} // namespace quorvel::deck
