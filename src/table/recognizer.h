// Reads the cards off the attached table window: finds the seat with the
// player's face-up cards, captures the pocket and board strips at the
// positions of the client's profile and matches them against the card library.
// What it recognises it hands back; it keeps no state of the window's.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "card_library.h"
#include "client_profile.h"
#include "platform/desktop.h"
#include "table_reading.h"

namespace quorvel {

// Where each board strip is also drawn in the hidden preview picture (index 1..5).
inline constexpr std::array<int, 6> PreviewLeft = {0, 0, 60, 120, 180, 240};
inline constexpr int PreviewWidth = 300;
inline constexpr int PreviewHeight = 71;

// Matching limits.
inline constexpr int kEarlyStopLimit = 7000;
inline constexpr int kAcceptLimit = 5000;
inline constexpr int kNoMatch = 2147483647;

// Capture buffers: 0..4 board positions 1..5, 5 and 6 the pocket cards.
inline constexpr int CaptureBufferCount = 7;
inline constexpr int FirstPocketBuffer = 5;

// Sum of absolute byte differences, row by row; after each complete row the
// sum is returned at once if it exceeds limit. Throws std::runtime_error
// "Bitmap sizes should be the same" for pictures of different sizes.
int ImageDistance(const HalftonePicture& a, const HalftonePicture& b, int limit);

class TableReader {
  public:
    explicit TableReader(platform::Desktop& desktop);

    // The attached table window, the process that owned it at the attach and
    // its client kind, set by the connect attempt.
    platform::WindowId TableWindow = platform::kNoWindow;
    std::uint32_t TableOwner = 0;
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

    // Receives the trace lines of the reading.
    std::function<void(std::string_view line)> Log;
    // Pauses the thread between board captures; sleeps by default.
    std::function<void(int milliseconds)> Pause;
    // Repaints the main window for ShowCards, given the library entry shown.
    std::function<void(std::size_t entry)> Repaint;

    // Where the table's cards lie: the profile of ClientKind.
    const ClientProfile& Profile() const;

    // Loads the library of ClientKind from the client folder in place of the
    // previous one; throws CardLibraryError and keeps the old one on failure.
    void LoadLibrary(const std::string& clientFolder);

    // One look at the table as a cards pass takes it: the seat and its pocket
    // cards, and once both are recognised the board, read a second time to
    // tell a table that changed meanwhile.
    TableReading ReadTable();

    // Whether the table window is still there, owned by the process that owned
    // it at the attach.
    bool TableStillThere();

    // Finds the player's seat and captures both pocket strips; false when the
    // table window cannot be read any more or another process owns it now (it
    // has gone, and its id was given to a new window).
    bool getPockets();
    // Captures board position k (1..5) into buffer k - 1 and the preview.
    void getCardPic(int k);
    // Buffers 5 and 6: the pocket cards recognised, each logged with its best
    // distance; sets PocketsRecognised.
    std::array<std::optional<TKarta>, 2> btnRecogPocketsClick();
    // Buffers 0..4: the board cards recognised.
    std::array<std::optional<TKarta>, 5> btnRecogCardsClick();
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

    // Hidden buttons ("GetPockets", "RecognizePock" and "Recognize'em" are the
    // operations above).
    void Button4Click();        // "GetPicture"
    void Button8Click();        // "ShowCards"
    void btnGetDealerClick() {} // "GetDealer": the dealer is not located
    void parseDealer(const std::string&) {}
    // Called by nothing; fails with "select card????".
    [[noreturn]] void SelectCard();

  private:
    platform::Desktop& desktop_;
};

} // namespace quorvel
