/*
 * Drives the table reader through the hand tracker against a fake desktop whose window pixels are
 * painted with real card bitmaps from the test deck. Each test then checks the cards, stage, log
 * lines and connection state that end up in the tracker's core. The fixture routes the reader's
 * pause hook and the core's log sink into vectors, so tests can count captures and compare log
 * output. TearDown fails any test that leaves a device context open. Button10Click finds the seat
 * before btnRecogPocketsClick reads its pockets, and Button4Click captures the board before
 * btnRecogCardsClick reads it.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "fake_desktop.h"
#include "recording_front_end.h"
#include "table/recognizer.h"
#include "table_test_support.h"
#include "tracker/hand_tracker.h"

namespace quorvel {
namespace {

using platform::FakeDesktop;
using platform::FakeWindow;

// Where our deck's tables put the cards.
constexpr const ClientProfile& P = kPartyPokerProfile;

// A card to draw. Suit and rank pick the bitmap, and alternative selects a variant file;
// alternative pictures must still read as the plain card.
struct Card {
    int suit;
    Rank rank;
    bool alternative = false;
};

// Loaded once and shared. The fixture copies it into the reader, so tests that clear or replace
// CardLibrary do not disturb later tests.
const CardImageList& DeckLibrary() {
    static const CardImageList library = LoadCardLibrary(testing::DeckFolder(), kPartyPoker);
    return library;
}

// The card's bitmap file as a client would show it.
const platform::RgbImage& CardFile(const Card& card) {
    // Bitmaps are cached by suit, rank and variant, so each file is read from disk once. The
    // returned references stay valid because std::map never moves its nodes.
    static std::map<std::tuple<int, int, bool>, platform::RgbImage> cache;
    auto key = std::make_tuple(card.suit, card.rank, card.alternative);
    auto it = cache.find(key);
    if (it == cache.end()) {
        std::string name = CardText(card.rank, card.suit);
        // Variant file names add g for suit 0 and b for any other suit.
        if (card.alternative) name += card.suit == 0 ? "g" : "b";
        it = cache
                 .emplace(key, deck::ReadBitmap(testing::DeckFolder() + "/PartyPoker/Images/" +
                                                name + ".bmp"))
                 .first;
    }
    return it->second;
}

const platform::RgbImage& CardBack() {
    static const platform::RgbImage back =
        deck::ReadBitmap(testing::DeckFolder() + "/PartyPoker/Images/back.bmp");
    return back;
}

class TableReaderTest : public ::testing::Test {
  protected:
    // Tests that loop over cases call SetUp again. Each call adds a fresh window to the same
    // desktop and points the reader and hooks at it.
    void SetUp() override {
        FakeWindow window;
        window.title = "Hold'em Table 1 - $0.50/$1";
        window.pixels = deck::EmptyTable();
        table_ = desktop_.AddWindow(std::move(window));
        reader_.TableWindow = table_;
        reader_.CardLibrary = DeckLibrary();
        // Every pause is recorded, and onPause_ lets a test act in the middle of a capture
        // sequence, for example by closing the window after the second board capture.
        reader_.Pause = [this](int ms) {
            pauses_.push_back(ms);
            if (onPause_) onPause_();
        };
        tracker_.FormCreate();
        core_.LogSink = [this](std::string_view line) { log_.emplace_back(line); };
        core_.Connected = true;
        core_.Stage = kStageNone;
    }
    // Every capture must release its device context, even when the window vanished mid-capture.
    void TearDown() override { EXPECT_EQ(desktop_.OpenContexts(), 0) << "a device context leaked"; }

    void Place(const platform::RgbImage& card, int stripLeft, int stripTop) {
        platform::FakeWindow* w = desktop_.Window(table_);
        ASSERT_NE(w, nullptr);
        deck::PlaceCard(w->pixels, card, stripLeft, stripTop);
    }
    void PutPockets(int seat, Card first, Card second) {
        // The second pocket card sits SecondCardOffset to the right of the first and
        // SecondCardDrop lower, where the profile expects it.
        Place(CardFile(first), P.SeatLeft[seat], P.SeatTop[seat]);
        Place(CardFile(second), P.SeatLeft[seat] + P.SecondCardOffset,
              P.SeatTop[seat] + P.SecondCardDrop);
    }
    void PutFaceDown(int seat) {
        Place(CardBack(), P.SeatLeft[seat], P.SeatTop[seat]);
        Place(CardBack(), P.SeatLeft[seat] + P.SecondCardOffset,
              P.SeatTop[seat] + P.SecondCardDrop);
    }
    void PutBoard(int position, Card card) {
        Place(CardFile(card), P.BoardCardLeft[position], P.BoardCardTop);
    }
    void SetPixel(int x, int y, std::uint32_t rgb) {
        desktop_.Window(table_)->pixels.At(x, y) = rgb;
    }

    static void ExpectCard(const TKarta& card, Card expected) {
        EXPECT_EQ(card.Rank, expected.rank);
        EXPECT_EQ(card.Suit, expected.suit);
    }

    // The cards timer was switched off.
    int TimerDisabled() const {
        // Counts the front end's recorded timer-off calls; a lost window must switch the cards
        // timer off exactly once.
        return static_cast<int>(
            std::count(frontEnd_.calls.begin(), frontEnd_.calls.end(), std::string("timer off")));
    }

    FakeDesktop desktop_;
    testing::RecordingFrontEnd frontEnd_;
    // The reader as the loop drives it: its readings go into the loop's core.
    HandTracker tracker_{desktop_, frontEnd_};
    // These references bind into tracker_, which is declared and therefore constructed before
    // them.
    MainCore& core_ = tracker_.Core;
    TableReader& reader_ = tracker_.Reader;
    platform::WindowId table_ = 0;
    std::vector<int> pauses_;
    std::function<void()> onPause_;
    std::vector<std::string> log_;
};

// ImageDistance ---------------------------------------------------------------

HalftonePicture Picture(int w, int h, std::uint8_t fill) {
    return HalftonePicture(w, h, fill);
}

TEST(ImageDistance, PicturesOfDifferentSizesFail) {
    const std::pair<int, int> sizes[] = {{13, 41}, {14, 40}, {15, 41}, {14, 42}};
    for (auto [w, h] : sizes) {
        try {
            // Sizes that differ only in width or only in height, smaller or larger, must all throw
            // before comparing.
            ImageDistance(Picture(14, 41, 0), Picture(w, h, 0), kEarlyStopLimit);
            ADD_FAILURE() << w << " x " << h << " was compared";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Bitmap sizes should be the same");
        }
    }
}

TEST(ImageDistance, StopsAtTheEndOfTheRowWhereTheSumPassesTheLimit) {
    // Every row differs by 14 x 50 = 700: the sum reaches 7000 after row 9,
    // which is not above the limit, and passes it in row 10.
    HalftonePicture a = Picture(14, 41, 100), b = Picture(14, 41, 150);
    EXPECT_EQ(ImageDistance(a, b, 7000), 7700);
    EXPECT_EQ(ImageDistance(b, a, 7000), 7700);
    // With limit 6999 the sum of 7000 already passes after ten rows, so the stop comes one row
    // earlier. A limit equal to the full 41-row sum, or kNoMatch, returns the whole sum.
    EXPECT_EQ(ImageDistance(a, b, 6999), 7000);
    EXPECT_EQ(ImageDistance(a, b, 28700), 28700);
    EXPECT_EQ(ImageDistance(a, b, kNoMatch), 41 * 700);

    // Within a row the sum may pass the limit; only the row's end counts.
    HalftonePicture c = Picture(14, 41, 0), d = Picture(14, 41, 0);
    for (int x = 0; x < 14; ++x) d.At(x, 0) = 255;
    // Row 0 alone sums to 3570 against a limit of 100, so the function returns right after that
    // row.
    EXPECT_EQ(ImageDistance(c, d, 100), 14 * 255);
}

TEST(ImageDistance, AgreesWithAPlainSumOnRandomPictures) {
    struct Case {
        int width, height, limit;
        unsigned seed;
    };
    // Widths 1, 16, 17 and 40 vary the row length around the card width of 14, and limit 0 stops
    // after the first row that differs.
    const Case cases[] = {{14, 41, 7000, 1}, {14, 41, kNoMatch, 2}, {14, 41, 0, 3},
                          {1, 1, 7000, 4},   {16, 5, 7000, 5},      {17, 9, 3000, 6},
                          {40, 3, 20000, 7}, {14, 41, 146369, 8}};
    for (const Case& c : cases) {
        std::mt19937 random(c.seed);
        HalftonePicture a = Picture(c.width, c.height, 0), b = Picture(c.width, c.height, 0);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                a.At(x, y) = static_cast<std::uint8_t>(random());
                b.At(x, y) = static_cast<std::uint8_t>(random());
            }
        // The reference checks the limit only after each whole row, the same rule the function
        // must keep.
        long long expected = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) expected += std::abs(a.At(x, y) - b.At(x, y));
            if (expected > c.limit) break;
        }
        EXPECT_EQ(ImageDistance(a, b, c.limit), expected) << "seed " << c.seed;
    }
}

// FindBestMatch ----------------------------------------------------------------

TEST_F(TableReaderTest, FindBestMatchKeepsTheEarlierEntryOfEqualDistance) {
    // Both entries keep default pictures, so both match the probe equally, and the tie must go to
    // the first entry.
    CardImage first, second;
    first.rank = 5;
    first.suit = 2;
    second.rank = 9;
    second.suit = 1;
    reader_.CardLibrary = {first, second};
    Rank rank = 0;
    Suit suit = 0;
    EXPECT_EQ(reader_.FindBestMatch(first.picture, rank, suit), 0);
    EXPECT_EQ(rank, 5);
    EXPECT_EQ(suit, 2);
}

TEST_F(TableReaderTest, FindBestMatchWithoutLibraryLeavesRankAndSuitAlone) {
    reader_.CardLibrary.clear();
    Rank rank = 7;
    Suit suit = 3;
    // An empty library yields kNoMatch and writes nothing through the output references.
    EXPECT_EQ(reader_.FindBestMatch(DeckLibrary()[0].picture, rank, suit), kNoMatch);
    EXPECT_EQ(rank, 7);
    EXPECT_EQ(suit, 3);
}

// A copy of the ace of hearts' picture exactly `distance` away from it.
HalftonePicture AceOfHeartsAt(int distance) {
    // White pixels are lightened by up to 50 each until the distance is spent. For example, 4999
    // becomes 99 pixels at 50 plus one at 49. The final check fails if the card has too few white
    // pixels.
    HalftonePicture picture = DeckLibrary()[52].picture;
    for (int y = 0; y < CardStripHeight && distance > 0; ++y)
        for (int x = 0; x < CardStripWidth && distance > 0; ++x)
            if (picture.At(x, y) == kHalftoneWhite) {
                const int step = std::min(distance, 50);
                picture.At(x, y) = static_cast<std::uint8_t>(kHalftoneWhite - step);
                distance -= step;
            }
    EXPECT_EQ(distance, 0);
    return picture;
}

TEST_F(TableReaderTest, PocketsAreAcceptedBelowFiveThousandOnly) {
    // With a single library entry the logged distance is exactly the distance built into the
    // picture.
    reader_.CardLibrary = {DeckLibrary()[52]}; // Ah alone: the distance is exact
    core_.Stage = kStageFlop;                  // no preflop rank lines in the log
    struct Case {
        int distance;
        bool accepted;
        std::string logLine;
    };
    const Case cases[] = {{0, true, "0: Ah"},
                          {4999, true, "4999: Ah"},
                          {5000, false, "5000: Ah"},
                          {6000, false, "6000: Ah"}};
    for (const Case& c : cases) {
        core_.TableCards[1] = TKarta{};
        core_.TableCards[2] = TKarta{};
        log_.clear();
        // Buffers 5 and 6 hold the two pocket captures. Recognition logs each distance with the
        // card name, then logs how many cards were accepted. 4999 passes and 5000 fails, so the
        // bound is strictly below 5000.
        reader_.CaptureBuffers[5].picture = AceOfHeartsAt(c.distance);
        reader_.CaptureBuffers[6].picture = AceOfHeartsAt(c.distance);
        tracker_.btnRecogPocketsClick();

        // A rejected card keeps the reset TKarta, so its rank and suit stay 0.
        EXPECT_EQ(core_.TableCards[1].Rank, c.accepted ? 1 : 0) << c.distance;
        EXPECT_EQ(core_.TableCards[2].Suit, c.accepted ? 2 : 0) << c.distance;
        EXPECT_EQ(reader_.PocketsRecognised, c.accepted) << c.distance;
        const std::vector<std::string> expected = {c.logLine, c.logLine,
                                                   std::string("recognize pockets, recognized: ") +
                                                       (c.accepted ? "2" : "0")};
        EXPECT_EQ(log_, expected);
    }
}

// getPockets -----------------------------------------------------------------

TEST_F(TableReaderTest, EachSeatIsFoundAndItsPocketsRecognised) {
    const std::pair<Card, Card> hands[11] = {
        {},
        {{2, 1}, {1, 13}},
        {{0, 10}, {3, 10}},
        {{1, 12, true}, {0, 11, true}},
        {{3, 2}, {2, 7}},
        {{0, 9}, {0, 8}},
        {{1, 5}, {1, 6}},
        {{2, 3}, {3, 4}},
        {{3, 1}, {3, 13}},
        {{2, 12}, {0, 12}},
        {{1, 11}, {2, 11}},
    };
    // Each seat gets a fresh window with the nine others showing card backs, so only the seat
    // under test passes the face-up probe.
    for (int seat = 1; seat <= 10; ++seat) {
        SetUp();
        log_.clear();
        core_.Stage = kStageFlop; // no preflop rank lines in the log
        for (int other = 1; other <= 10; ++other)
            if (other != seat) PutFaceDown(other);
        PutPockets(seat, hands[seat].first, hands[seat].second);

        tracker_.Button10Click();
        ASSERT_EQ(reader_.PocketSeat, seat);
        tracker_.btnRecogPocketsClick();
        ExpectCard(core_.TableCards[1], hands[seat].first);
        ExpectCard(core_.TableCards[2], hands[seat].second);
        ASSERT_EQ(log_.size(), 4u);
        // The seat search logs the seat and the probe colour, here white as 16777215. Recognition
        // then adds two distance lines and a count line, four lines in all.
        EXPECT_EQ(log_[0], "We play at position " + std::to_string(seat) + "  16777215");
        EXPECT_EQ(log_[1].substr(0, 3), "0: ");
        EXPECT_EQ(log_[2].substr(0, 3), "0: ");
        EXPECT_TRUE(reader_.PocketsRecognised);
    }
}

TEST_F(TableReaderTest, TheHighestPassingSeatWins) {
    PutPockets(3, {2, 1}, {2, 13});
    PutPockets(7, {0, 2}, {3, 7});
    // Seats are probed in ascending order and each passing seat overwrites PocketSeat, so seat 7
    // wins while both seats are logged.
    tracker_.Button10Click();
    EXPECT_EQ(reader_.PocketSeat, 7);
    tracker_.btnRecogPocketsClick();
    ExpectCard(core_.TableCards[1], {0, 2});
    ExpectCard(core_.TableCards[2], {3, 7});
    EXPECT_EQ(log_[0], "We play at position 3  16777215");
    EXPECT_EQ(log_[1], "We play at position 7  16777215");
}

TEST_F(TableReaderTest, NoSeatLeavesTheBuffersAsTheyWere) {
    for (int seat = 1; seat <= 10; seat += 3) PutFaceDown(seat);
    reader_.CaptureBuffers[5].picture = DeckLibrary()[10].picture;
    reader_.CaptureBuffers[6].picture = DeckLibrary()[70].picture;
    reader_.PocketSeat = 4;

    // With no face-up seat, PocketSeat resets to -1, but the capture buffers keep their earlier
    // pictures and nothing is logged.
    tracker_.Button10Click();
    EXPECT_EQ(reader_.PocketSeat, -1);
    EXPECT_EQ(reader_.CaptureBuffers[5].picture.bits, DeckLibrary()[10].picture.bits);
    EXPECT_EQ(reader_.CaptureBuffers[6].picture.bits, DeckLibrary()[70].picture.bits);
    EXPECT_TRUE(log_.empty());
}

TEST_F(TableReaderTest, FaceUpNeedsAColourAboveSixteenMillion) {
    struct Case {
        std::uint32_t rgb; // as drawn; the probe reads 0x00BBGGRR
        bool faceUp;
    };
    const Case cases[] = {
        {0x0024F4, false},                                      // 0xF42400 = 16000000
        {0x0124F4, true},                                       // 16000001
        {0xFFFFFF, true},  {0xFAFAFA, true}, {0xFFFFF3, false}, // blue channel 0xF3: below
        {0x000000, false},
    };
    for (const Case& c : cases) {
        // Changing this one probe pixel on the empty table is enough to make seat 5 pass or fail.
        SetPixel(P.SeatLeft[5], P.SeatTop[5] + P.ProbeRow, c.rgb);
        tracker_.Button10Click();
        EXPECT_EQ(reader_.PocketSeat, c.faceUp ? 5 : -1) << std::hex << c.rgb;
    }
    // CLR_INVALID must not count as face up.
    EXPECT_FALSE(P.IsFaceUp(platform::CLR_INVALID));
    EXPECT_TRUE(P.IsFaceUp(16000001));
    EXPECT_FALSE(P.IsFaceUp(16000000));
}

TEST_F(TableReaderTest, PocketsFoundWhileNotConnectedLeaveNoSeat) {
    PutPockets(2, {2, 1}, {2, 13});
    // While disconnected, no seat is recorded even though seat 2 shows face-up cards.
    core_.Connected = false;
    tracker_.Button10Click();
    EXPECT_EQ(reader_.PocketSeat, -1);
}

TEST_F(TableReaderTest, PreflopRankIsShownOnlyBeforeTheFlop) {
    PutPockets(4, {2, 1}, {2, 13});
    tracker_.Button10Click();
    core_.View.lblInfo = "before";
    core_.Stage = kStageFlop;
    // At the flop stage recognition leaves lblInfo untouched; at the pockets stage it writes a
    // line starting with Hand.
    tracker_.btnRecogPocketsClick();
    EXPECT_EQ(core_.View.lblInfo, "before");

    core_.Stage = kStagePockets;
    tracker_.btnRecogPocketsClick();
    EXPECT_EQ(core_.View.lblInfo.rfind("Hand ", 0), 0u) << core_.View.lblInfo;
}

// Board ----------------------------------------------------------------------

TEST_F(TableReaderTest, TheCountOfRecognisedBoardCardsSetsTheStage) {
    // Index 0 is unused, so positions 1 to 5 line up with PutBoard and with TableCards 3 to 7.
    const Card board[6] = {{}, {2, 1}, {0, 13, true}, {1, 10, true}, {3, 4}, {1, 2}};
    struct Case {
        std::set<int> shown;
        int expectedStage;
    };
    // The stage follows the count of recognised cards, not their positions. For example, positions
    // 2, 3 and 5 give 3, and fewer than three cards leave it at 2.
    const Case cases[] = {
        {{1, 2, 4}, 3},    {{1, 2}, 2},          {{}, 2},
        {{1, 2, 3, 4}, 4}, {{1, 2, 3, 4, 5}, 5}, {{2, 3, 5}, 3},
    };
    for (const Case& c : cases) {
        SetUp();
        core_.Stage = kStagePockets;
        const TKarta earlier{3, 6};
        // Every board slot starts with a known card, so an unrecognised position can be seen to
        // keep its earlier value rather than being cleared.
        for (int k = 3; k <= 7; ++k) core_.TableCards[k] = earlier;
        for (int k : c.shown) PutBoard(k, board[k]);

        reader_.Button4Click();
        tracker_.btnRecogCardsClick();
        EXPECT_EQ(core_.Stage, c.expectedStage);
        for (int k = 1; k <= 5; ++k) {
            // Alternative pictures read as the card itself; others keep their value.
            const TKarta& card = core_.TableCards[k + 2];
            if (c.shown.count(k)) {
                ExpectCard(card, board[k]);
            } else {
                EXPECT_EQ(card.Rank, earlier.Rank);
                EXPECT_EQ(card.Suit, earlier.Suit);
            }
        }
    }
}

TEST_F(TableReaderTest, BoardCaptureFillsItsBufferAndThePreviewAndPauses) {
    PutBoard(4, {3, 12});
    // One board capture pauses once for 5 ms; Button4Click then captures all five positions,
    // adding five more pauses.
    reader_.getCardPic(4);
    EXPECT_EQ(pauses_, std::vector<int>{5});
    EXPECT_EQ(reader_.CaptureBuffers[3].picture.bits, DeckLibrary()[76].picture.bits);
    const platform::RgbImage& card = CardFile({3, 12});
    for (int y = 0; y < CardStripHeight; ++y)
        for (int x = 0; x < CardStripWidth; ++x)
            ASSERT_EQ(reader_.imKarte.At(PreviewLeft[4] + x, y), card.At(x + 1, y + 1));

    reader_.Button4Click();
    EXPECT_EQ(pauses_, (std::vector<int>{5, 5, 5, 5, 5, 5}));
}

// A lost table ---------------------------------------------------------------

TEST_F(TableReaderTest, ALostWindowDisconnects) {
    PutPockets(6, {0, 1}, {1, 1});
    desktop_.CloseWindow(table_);
    reader_.PocketSeat = 6;

    // The next seat search notices the closed window. It disconnects, clears PocketSeat, switches
    // the timer off once and appends the disconnect line to Memo1.
    tracker_.Button10Click();
    EXPECT_FALSE(core_.Connected);
    EXPECT_EQ(reader_.PocketSeat, -1);
    EXPECT_EQ(TimerDisabled(), 1);
    ASSERT_FALSE(core_.View.Memo1.empty());
    EXPECT_EQ(core_.View.Memo1.back(), "Disconnected.");
}

TEST_F(TableReaderTest, AWindowLostInTheMiddleOfTheBoardCapturesRecognisesNothingStale) {
    PutPockets(1, {2, 1}, {2, 13});
    for (int k = 1; k <= 5; ++k) PutBoard(k, {3, k + 1});
    // First a full pass, so every buffer holds a card.
    tracker_.Button10Click();
    tracker_.btnRecogPocketsClick();
    reader_.Button4Click();
    tracker_.btnRecogCardsClick();
    ASSERT_EQ(core_.Stage, kStageRiver);

    core_.Stage = kStagePockets;
    for (int k = 3; k <= 7; ++k) core_.TableCards[k] = TKarta{};
    int captures = 0;
    // The window closes after the second capture. Positions 1 and 2 are read, and positions 3 to 5
    // must not fall back to the pictures left from the first pass.
    onPause_ = [&] {
        if (++captures == 2) desktop_.CloseWindow(table_);
    };
    reader_.Button4Click();
    tracker_.btnRecogCardsClick();
    EXPECT_EQ(core_.Stage, kStagePockets); // two recognised
    EXPECT_EQ(core_.TableCards[4].Rank, 3);
    EXPECT_EQ(core_.TableCards[5].Rank, 0);
    EXPECT_EQ(core_.TableCards[7].Rank, 0);

    // Only the later seat search disconnects and switches the timer off.
    tracker_.Button10Click();
    EXPECT_FALSE(core_.Connected);
    EXPECT_EQ(TimerDisabled(), 1);
}

// Hidden buttons -------------------------------------------------------------

TEST_F(TableReaderTest, ShowCardsRepaintsOncePerLibraryEntry) {
    std::vector<std::size_t> shown;
    reader_.Repaint = [&](std::size_t entry) { shown.push_back(entry); };
    reader_.CardLibrary.clear();
    reader_.Button8Click();
    EXPECT_TRUE(shown.empty());

    reader_.CardLibrary = DeckLibrary();
    // Each of the deck's 78 entries gets one repaint and a 100 ms pause, and an empty library gets
    // none.
    reader_.Button8Click();
    ASSERT_EQ(shown.size(), 78u);
    EXPECT_EQ(shown.back(), 77u);
    EXPECT_EQ(pauses_, std::vector<int>(78, 100));
}

TEST_F(TableReaderTest, SelectCardFails) {
    try {
        // SelectCard must throw this exact message rather than return.
        reader_.SelectCard();
        FAIL() << "SelectCard returned";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "select card????");
    }
}

} // namespace
} // namespace quorvel
