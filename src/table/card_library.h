// The card library: the corner strip of each of the client's 78 card bitmaps,
// reduced to halftone indices and tagged with its suit and rank.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "cards.h"
#include "client_profile.h"
#include "halftone.h"

namespace quorvel {

// Pictures are one pixel wider and taller than the strip; that column and row
// stay white.
inline constexpr int CardPictureWidth = CardStripWidth + 1;
inline constexpr int CardPictureHeight = CardStripHeight + 1;
inline constexpr int CardLibrarySize = 78;

inline constexpr const char* kSupportEmail = "support@quorvel.example";

struct CardImage {
    HalftonePicture picture{CardPictureWidth, CardPictureHeight, kHalftoneWhite};
    Suit suit = 0;
    Rank rank = 0;
};

using CardImageList = std::vector<CardImage>;

// A load that failed; what() names the file and what is wrong with it.
class CardLibraryError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The card bitmaps' folder below the client folder, as the kind's profile
// gives it ("PartyPoker/Images" for kind 1); empty for an unknown kind.
std::string ImagesSubfolder(int clientKind);

// clientFolder + subfolder, with one separator between them whether or not
// the client folder ends in one, and one at the end: "/" on Linux, "\" on
// Windows (where a client folder ending in "/" keeps it).
std::string ImageFolder(const std::string& clientFolder, int clientKind);

// The 78 file names in library order: Ac.bmp, Acg.bmp, 2c.bmp ... Kd.bmp,
// Kdb.bmp, Ah.bmp ... Ks.bmp, each with the suit and rank of its entry.
struct CardFile {
    std::string name;
    Suit suit;
    Rank rank;
};
std::vector<CardFile> CardFileNames();

// The white (width + 1) x (height + 1) picture with the width x height block of
// source at (left, top) copied to its corner, reduced; pixels outside source
// stay white.
HalftonePicture CardStripPicture(const platform::RgbImage& source, int left, int top,
                                 int width = CardStripWidth, int height = CardStripHeight);

// Whether the client folder holds the card bitmaps' folder of the kind (in
// any letter case): a program without one is no poker client of ours.
bool HasImageFolder(const std::string& clientFolder, int clientKind);

// Reads all 78 bitmaps for the client kind. Throws CardLibraryError at the
// first file that is missing, unreadable, not a bitmap or too small.
CardImageList LoadCardLibrary(const std::string& clientFolder, int clientKind);

// The message box text for a failed load.
std::string LibraryErrorMessage(const std::string& error);

// The folder of an executable path: up to and including its last "/" (on
// Windows also "\" or the drive's ":"), or empty when there is none.
std::string ClientFolderOf(const std::string& exePath);

// kEmpirePoker when the path holds "EMPIRE" in any letter case, else kPartyPoker.
int ClientKindOf(const std::string& exePath);

// The kind a client's cards are read as: ClientKindOf(exePath), unless that
// kind's image folder is missing beside the program and another kind's is
// there (a PartyPoker client installed below a folder that names "empire").
int ClientKindWithImages(const std::string& exePath);

} // namespace quorvel
