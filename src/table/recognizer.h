// Reads the cards off the attached table window: finds the seat with the
// player's face-up cards, captures the pocket and board strips and matches
// them against the card library into MainCore's table cards.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "card_library.h"
#include "main_core.h"
#include "platform/desktop.h"

namespace quorvel {

// Board cards: one row at BoardCardTop; index 1..5 (0 unused).
inline constexpr int BoardCardTop = 162;
inline constexpr std::array<int, 6> BoardCardLeft = {0, 250, 309, 368, 427, 486};
// Where each board strip is also drawn in the preview picture.
inline constexpr std::array<int, 6> PreviewLeft = {0, 0, 60, 120, 180, 240};
inline constexpr int PreviewWidth = 300;
inline constexpr int PreviewHeight = 71;

// Seats 1..10 (0 unused), clockwise from the top right: the first pocket
// card's strip corner. The second card lies 17 right and 2 down of it.
inline constexpr std::array<int, 11> SeatLeft = {0, 517, 651, 684, 660, 456, 210, 19, 7, 29, 220};
inline constexpr std::array<int, 11> SeatTop = {0, 11, 41, 191, 301, 338, 340, 287, 181, 50, 36};
inline constexpr int SecondCardOffset = 17;
inline constexpr int SecondCardDrop = 2;
// The probe of a seat: the first strip's left column, next-to-last row.
inline constexpr int ProbeRow = 38;

// Matching limits.
inline constexpr int kEarlyStopLimit = 7000;
inline constexpr int kAcceptLimit = 5000;
inline constexpr int kNoMatch = 2147483647;

// Capture buffers: 0..4 board positions 1..5, 5 and 6 the pocket cards.
inline constexpr int CaptureBufferCount = 7;
inline constexpr int FirstPocketBuffer = 5;

// A white card face at the probe: the colour 0x00BBGGRR above 16000000, as a
// signed value, so CLR_INVALID (-1) never passes.
constexpr bool IsFaceUp(std::int32_t colour) {
    return colour > 16000000;
}

// Sum of absolute byte differences, row by row; after each complete row the
// sum is returned at once if it exceeds limit. Throws std::runtime_error
// "Bitmap sizes should be the same" for pictures of different sizes.
int ImageDistance(const HalftonePicture& a, const HalftonePicture& b, int limit);

class TableReader {
  public:
    TableReader(platform::Desktop& desktop, MainCore& core);

    // The attached table window and client kind, set by the connect attempt.
    platform::WindowId TableWindow = platform::kNoWindow;
    int ClientKind = kPartyPoker;
    // Empty until a table has been attached.
    CardImageList CardLibrary;
    std::array<CardImage, CaptureBufferCount> CaptureBuffers;
    // Seat 1..10 of the face-up cards found by the last getPockets, or -1.
    int PocketSeat = -1;
    // Both pocket cards recognised by the last pocket recognition.
    bool PocketsRecognised = false;
    // Hidden preview of the board strips.
    platform::RgbImage imKarte{PreviewWidth, PreviewHeight};

    // Switches the cards timer off when the table window is lost.
    std::function<void()> DisableCardsTimer;
    // Pauses the GUI thread; sleeps by default. Tests and benchmarks replace it.
    std::function<void(int milliseconds)> Pause;
    // Repaints the main window for ShowCards, given the library entry shown.
    std::function<void(std::size_t entry)> Repaint;

    // Loads the library of ClientKind from the client folder in place of the
    // previous one; throws CardLibraryError and keeps the old one on failure.
    void LoadLibrary(const std::string& clientFolder);

    // Finds the player's seat and captures both pocket strips; notices a lost
    // table window.
    void getPockets();
    // Captures board position k (1..5) into buffer k - 1 and the preview.
    void getCardPic(int k);
    // Buffers 5 and 6 into table cards 1 and 2.
    void btnRecogPocketsClick();
    // Buffers 0..4 into table cards 3..7; the count recognised sets the stage.
    void btnRecogCardsClick();
    // Smallest distance of the capture to any library entry; rank and suit
    // receive the first entry with that distance and are left alone when the
    // library is empty.
    int FindBestMatch(const HalftonePicture& capture, Rank& rank, Suit& suit) const;

    // Whether the table still shows what this pass captured: the pocket strips
    // of PocketSeat and the five board strips are read again (without pauses)
    // and compared with the capture buffers. A pass spans some 25 ms, and a
    // client that repaints within them leaves a mix of two pictures.
    bool CapturesStillMatch();

    // Copies the strip with its corner at (left, top) into buffer; a strip
    // that cannot be read leaves the buffer white, so it matches nothing.
    void CaptureStrip(const platform::DeviceContext& dc, int left, int top, CardImage& buffer);

    // Hidden buttons ("RecognizePock" and "Recognize'em" run the two
    // recognitions above directly).
    void Button10Click() { getPockets(); } // "GetPockets"
    void Button4Click();                   // "GetPicture"
    void Button8Click();                   // "ShowCards"
    void btnGetDealerClick() {}            // "GetDealer": the dealer is not located
    void parseDealer(const std::string&) {}
    // Called by nothing; fails with "select card????".
    [[noreturn]] void SelectCard();

  private:
    platform::Desktop& desktop_;
    MainCore& core_;
};

} // namespace quorvel
