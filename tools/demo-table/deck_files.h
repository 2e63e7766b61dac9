// The card pictures the table shows: the client folder's 78 card files and
// its back, read with our own bitmap decoder, the one Quorvel reads them with.
#pragma once

#include <array>
#include <string>

#include "dealer.h"
#include "platform/desktop.h" // platform::RgbImage
#include "table/client_profile.h"

namespace quorvel::demo {

using platform::RgbImage;
using quorvel::ClientProfile;

struct Deck {
    std::array<RgbImage, 52> faces;       // by suit * 13 + rank - 1
    std::array<RgbImage, 26> alternative; // clubs then diamonds, four-colour
    RgbImage back;
    bool fourColour = false;

    const RgbImage& Face(const Card& card) const;
};

// Reads the 78 card files and back.bmp from folder (UTF-8, ending in a path
// separator). A missing or unsuitable back is replaced by one of our own.
// False, with the reason in error, when a card file is missing, unreadable
// or too small for the client's strip.
bool LoadDeck(const std::string& folder, const ClientProfile& client, Deck& deck,
              std::string& error);

// What a user does about a missing or damaged deck beside the program in
// programFolder: on Windows the folders come in the zip, elsewhere
// quorvel-deck draws them.
std::string MissingDeckAdvice(const std::string& programFolder);

// A back of our own: dark red stripes, no white anywhere.
RgbImage OwnBack(int width, int height);

} // namespace quorvel::demo
