// The window's hand-tracking loop against an in-memory table window.
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "deck.h"
#include "fake_desktop.h"
#include "main_form.h"
#include "table/card_library.h"
#include "ui_test_helpers.h"

namespace quorvel::test {
namespace {

// Where our deck's tables put the cards.
constexpr const ClientProfile& P = kPartyPokerProfile;

using platform::FakeDesktop;
using platform::FakeWindow;
using platform::WindowId;

// Our deck, drawn once into a client folder of its own, removed at exit.
const std::string& ClientFolder() {
    struct Folder {
        std::string path;
        Folder() {
            path = (std::filesystem::temp_directory_path() /
                    ("quorvel-tracking-" + std::to_string(::getpid())))
                       .string();
            deck::WriteDeck(path);
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

constexpr int kPlayerSeat = 5;

class Tracking : public ::testing::Test {
  protected:
    void SetUp() override {
        form_ = std::make_unique<TMainForm>(&desktop_);
        form_->ShowPassError = [this](const QString& text) {
            errors_.push_back(text.toStdString());
        };
        form_->ShowLibraryError = form_->ShowPassError;
        form_->Tracker().Reader.Pause = [](int) {};
        FakeWindow w;
        w.title = "Quorvel Demo Table - $0.50/$1 No Limit Hold'em";
        w.className = "quorvel-demo-table";
        w.pid = 4242;
        w.pixels = deck::EmptyTable();
        w.placement = {300, 200, 300 + w.pixels.width, 200 + w.pixels.height};
        desktop_.AddProcess(4242, "quorvel-demo-table", ClientFolder() + "/quorvel-demo-table");
        table_ = desktop_.AddWindow(std::move(w));
    }
    void TearDown() override { form_.reset(); }

    // Shows the player's cards and the board on the table: "Ah Kd | 7c 8s 9h".
    void Deal(const std::string& pockets, const std::string& board = "") {
        FakeWindow* w = desktop_.Window(table_);
        ASSERT_NE(w, nullptr);
        w->pixels = deck::EmptyTable();
        auto place = [&](const std::string& text, int left, int top) {
            const auto card = ParseCard(text);
            ASSERT_TRUE(card) << text;
            deck::PlaceCard(w->pixels, deck::DrawCard(card->suit, card->rank, false), left, top);
        };
        std::istringstream p(pockets), b(board);
        std::string first, second, c;
        if (p >> first >> second) {
            place(first, P.SeatLeft[kPlayerSeat], P.SeatTop[kPlayerSeat]);
            place(second, P.SeatLeft[kPlayerSeat] + P.SecondCardOffset,
                  P.SeatTop[kPlayerSeat] + P.SecondCardDrop);
        }
        for (int k = 1; b >> c; ++k) place(c, P.BoardCardLeft[k], P.BoardCardTop);
    }
    void Attach() {
        form_->Tracker().btnConnectClick();
        ASSERT_TRUE(form_->Core().Connected);
    }
    bool BodyEmpty() const {
        for (int col = 1; col < kGridCols; ++col)
            for (int row = 1; row < kGridRows; ++row)
                if (!form_->Core().View.Cells(col, row).empty()) return false;
        return true;
    }

    FakeDesktop desktop_;
    std::unique_ptr<TMainForm> form_;
    WindowId table_ = 0;
    std::vector<std::string> errors_;
};

TEST_F(Tracking, TimersAtStartUp) {
    EXPECT_TRUE(form_->tmrConnect->isActive());
    EXPECT_EQ(form_->tmrConnect->interval(), 3000);
    EXPECT_FALSE(form_->CardsTimer->isActive());
    EXPECT_EQ(form_->CardsTimer->interval(), 1000);
}

TEST_F(Tracking, AttachStartsReadingAndArrangesWindowsButShowsNothingYet) {
    const auto before = form_->Core().View.lblInfo;
    Attach();
    EXPECT_TRUE(form_->CardsTimer->isActive());
    EXPECT_EQ(form_->Tracker().Reader.CardLibrary.size(), 78u);
    const auto placed = desktop_.GetWindowPlacement(table_);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->left, 4);
    EXPECT_EQ(placed->top, 0);
    EXPECT_EQ(placed->Width(), deck::EmptyTable().width) << "not resized";
    EXPECT_EQ(form_->Core().View.lblInfo, before) << "the first pass refreshes the display";
    form_->CardsTimerTimer();
    EXPECT_EQ(form_->Core().View.lblInfo, "Waiting for new hand");
}

TEST_F(Tracking, FollowsAHandStageByStage) {
    Attach();
    Deal("Ah Kd");
    form_->CardsTimerTimer();
    EXPECT_EQ(form_->Core().Stage, 2);
    EXPECT_EQ(form_->Tracker().Reader.PocketSeat, kPlayerSeat);
    EXPECT_EQ(form_->Core().View.lblInfo, "Hand 11 of 169");
    EXPECT_EQ(form_->windowTitle().toStdString(), "   Ah Kd ");

    Deal("Ah Kd", "Tc Js 9h");
    form_->CardsTimerTimer();
    EXPECT_EQ(form_->Core().Stage, 3);
    EXPECT_EQ(form_->lblHand->text().toStdString(), "High Card");
    EXPECT_EQ(form_->Core().View.Cells(0, 0), "for River:");
    EXPECT_EQ(form_->Core().View.lblInfo.rfind("Approx. Hand Value: ", 0), 0u);

    Deal("Ah Kd", "Tc Js 9h Qc");
    form_->CardsTimerTimer();
    EXPECT_EQ(form_->Core().Stage, 4);
    EXPECT_EQ(form_->lblHand->text().toStdString(), "Straight");

    Deal("Ah Kd", "Tc Js 9h Qc 2d");
    form_->CardsTimerTimer();
    EXPECT_EQ(form_->Core().Stage, 5);
    EXPECT_EQ(form_->windowTitle().toStdString(), "   Ah Kd Tc Js 9h Qc 2d ");
    ExpectScreenShowsModel(*form_, "river");

    Deal("");
    form_->CardsTimerTimer();
    EXPECT_EQ(form_->Core().Stage, 0);
    EXPECT_EQ(form_->Core().View.lblInfo, "Waiting for new hand");
    EXPECT_TRUE(BodyEmpty());
}

TEST_F(Tracking, HandFirstSeenAtTheRiverIsNotPickedUp) {
    Attach();
    Deal("Ah Kd", "Tc Js 9h Qc 2d");
    form_->CardsTimerTimer();
    EXPECT_EQ(form_->Core().Stage, 0);
    EXPECT_EQ(form_->Core().View.lblInfo, "Waiting for new hand");
    EXPECT_TRUE(BodyEmpty());
}

TEST_F(Tracking, LostTableShowsNotConnectedAndStopsReading) {
    Attach();
    Deal("Ah Kd", "Tc Js 9h");
    form_->CardsTimerTimer();
    desktop_.CloseWindow(table_);
    form_->CardsTimerTimer();
    EXPECT_FALSE(form_->Core().Connected);
    EXPECT_FALSE(form_->CardsTimer->isActive());
    EXPECT_EQ(form_->Core().Stage, 0);
    EXPECT_EQ(form_->lblInfo->text().toStdString(), "Not connected to any poker table");
    EXPECT_EQ(form_->lblHand->text().toStdString(), "");
    EXPECT_EQ(form_->windowTitle().toStdString(), "Quorvel for PartyPoker and EmpirePoker");
    EXPECT_TRUE(BodyEmpty());
    EXPECT_EQ(form_->Core().View.Memo1.back(), "Disconnected.");
    EXPECT_TRUE(form_->tmrConnect->isActive()) << "the search goes on";
}

TEST_F(Tracking, ErrorInAPassIsShownOnceAndTrackingGoesOn) {
    Attach();
    Deal("Ah Kd");
    // A library picture of the wrong size makes every comparison fail.
    const auto library = form_->Tracker().Reader.CardLibrary;
    form_->Tracker().Reader.CardLibrary.front().picture = HalftonePicture(3, 3, kHalftoneWhite);
    form_->CardsTimerTimer();
    form_->CardsTimerTimer();
    ASSERT_EQ(errors_.size(), 1u) << "a lasting error shows one box, not one a second";
    EXPECT_EQ(errors_[0], "Bitmap sizes should be the same");
    EXPECT_FALSE(form_->Core().TickBusy);
    form_->Tracker().Reader.CardLibrary = library;
    form_->CardsTimerTimer();
    EXPECT_EQ(form_->Core().Stage, 2) << "the next pass works again";
    EXPECT_EQ(form_->Core().View.lblInfo, "Hand 11 of 169");
}

TEST_F(Tracking, PassThatCatchesTheTableRepaintingIsDropped) {
    std::vector<std::string> log;
    form_->Core().LogSink = [&](std::string_view line) { log.emplace_back(line); };
    Attach();
    Deal("Ah Kd");
    form_->CardsTimerTimer();
    Deal("Ah Kd", "Tc Js 9h Qc 2d");
    form_->CardsTimerTimer();
    ASSERT_EQ(form_->Core().Stage, 5);
    const auto river = form_->Core().View;

    // The hand is cleared just after the pass read the pockets and the first
    // board card: old pockets with an empty board would read as a new hand.
    int pauses = 0;
    form_->Tracker().Reader.Pause = [&](int) {
        if (++pauses == 1) Deal("");
    };
    form_->CardsTimerTimer();
    EXPECT_EQ(form_->Core().Stage, 5);
    EXPECT_EQ(form_->Core().View.Caption, river.Caption) << "nothing is refreshed";
    EXPECT_EQ(form_->Core().View.sg, river.sg);
    EXPECT_NE(std::find(log.begin(), log.end(), "table changed while read, pass dropped"),
              log.end());

    form_->Tracker().Reader.Pause = [](int) {};
    form_->CardsTimerTimer();
    EXPECT_EQ(form_->Core().Stage, 0);
    EXPECT_EQ(form_->Core().View.lblInfo, "Waiting for new hand");
}

TEST_F(Tracking, RiverHandCaughtHalfDrawnIsNotPickedUp) {
    Attach();
    form_->CardsTimerTimer();
    // The table finishes drawing a river hand just after the pass read its
    // board: the pass saw three board cards only, as on a flop.
    Deal("Ah Kd", "Tc Js 9h");
    int pauses = 0;
    form_->Tracker().Reader.Pause = [&](int) {
        if (++pauses == 5) Deal("Ah Kd", "Tc Js 9h Qc 2d");
    };
    form_->CardsTimerTimer();
    EXPECT_EQ(form_->Core().Stage, 0);
    EXPECT_EQ(form_->Core().View.lblInfo, "Waiting for new hand");
    EXPECT_TRUE(BodyEmpty());
    form_->Tracker().Reader.Pause = [](int) {};
    form_->CardsTimerTimer();
    EXPECT_EQ(form_->Core().Stage, 0) << "the settled table is a hand first seen at the river";
}

TEST_F(Tracking, BusyTickDoesNothing) {
    Attach();
    Deal("Ah Kd");
    form_->Core().TickBusy = true;
    form_->CardsTimerTimer();
    EXPECT_EQ(form_->Core().Stage, 0);
    EXPECT_TRUE(form_->Core().TickBusy);
    form_->Core().TickBusy = false;
}

TEST_F(Tracking, MissingCardBitmapsEndTheProgramWithTheMessage) {
    FakeWindow* w = desktop_.Window(table_);
    ASSERT_NE(w, nullptr);
    desktop_.AddProcess(4242, "quorvel-demo-table", "/nonexistent/client/poker");
    form_->show();
    form_->Tracker().btnConnectClick();
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].rfind("Sorry, but an error occured. Please email following to "
                               "support@quorvel.example  [Error: ",
                               0),
              0u)
        << errors_[0];
    EXPECT_NE(errors_[0].find("/nonexistent/client/PartyPoker/Images/Ac.bmp"), std::string::npos)
        << errors_[0];
    EXPECT_EQ(errors_[0].back(), ']');
    EXPECT_FALSE(form_->isVisible()) << "the window closes";
    EXPECT_FALSE(form_->tmrConnect->isActive());
    EXPECT_FALSE(form_->CardsTimer->isActive());
}

} // namespace
} // namespace quorvel::test
