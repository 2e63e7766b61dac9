// The window drives the hand-tracking loop with its timers and shows its
// core: what the loop does is tested with the loop itself; here, that the
// window's timers, screen and message boxes follow it.
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "fake_desktop.h"
#include "fake_table.h"
#include "main_form.h"
#include "ui_test_helpers.h"

namespace quorvel::test {
namespace {

using testing::FakeTable;

// The window is built on an in-memory desktop that holds a fake table. Error boxes are replaced by
// a recorder, so tests count messages instead of blocking on a modal dialog, and the reader's
// Pause does nothing, so passes run without waiting.
class Tracking : public ::testing::Test {
  protected:
    void SetUp() override {
        form_ = std::make_unique<TMainForm>(&desktop_);
        form_->ShowPassError = [this](const QString& text) {
            errors_.push_back(text.toStdString());
        };
        // Library errors go to the same recorder, so errors_ holds both kinds in the order they
        // arrived.
        form_->ShowLibraryError = form_->ShowPassError;
        form_->Tracker().Reader.Pause = [](int) {};
    }
    void TearDown() override { form_.reset(); }

    void Deal(const std::string& pockets, const std::string& board = "") {
        table_.Deal(pockets, board);
    }
    // Connects through the tracker's connect button. A failed ASSERT here returns only from
    // Attach, not from the calling test.
    void Attach() {
        form_->Tracker().btnConnectClick();
        ASSERT_TRUE(form_->Core().Connected);
    }
    // Checks every cell from column 1 and row 1 onward; row 0 and column 0 are not checked.
    bool BodyEmpty() const {
        for (int col = 1; col < kGridCols; ++col)
            for (int row = 1; row < kGridRows; ++row)
                if (!form_->Core().View.Cells(col, row).empty()) return false;
        return true;
    }

    // The order of these members matters: table_ is built from desktop_, so desktop_ must be
    // declared and constructed first.
    platform::FakeDesktop desktop_;
    FakeTable table_{desktop_};
    std::unique_ptr<TMainForm> form_;
    std::vector<std::string> errors_;
};

// At start-up the connect timer runs every 3000 ms, while the card timer, set to 1000 ms, is
// stopped.
TEST_F(Tracking, TimersAtStartUp) {
    EXPECT_TRUE(form_->tmrConnect->isActive());
    EXPECT_EQ(form_->tmrConnect->interval(), 3000);
    EXPECT_FALSE(form_->CardsTimer->isActive());
    EXPECT_EQ(form_->CardsTimer->interval(), 1000);
}

TEST_F(Tracking, FollowsAHandStageByStage) {
    Attach();
    Deal("Ah Kd");
    // Each direct call to CardsTimerTimer is one reading pass, so the test need not wait for the
    // timer.
    form_->CardsTimerTimer();
    // Two pocket cards give stage 2. Three, four and five board cards give stages 3, 4 and 5, and
    // an empty deal returns the stage to 0 with an empty grid body.
    EXPECT_EQ(form_->Core().Stage, 2);
    EXPECT_EQ(form_->Tracker().Reader.PocketSeat, FakeTable::kPlayerSeat);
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
    // The title lists the pocket cards, then the board cards, with three leading spaces and one
    // trailing space.
    EXPECT_EQ(form_->windowTitle().toStdString(), "   Ah Kd Tc Js 9h Qc 2d ");
    ExpectScreenShowsModel(*form_, "river");

    Deal("");
    form_->CardsTimerTimer();
    EXPECT_EQ(form_->Core().Stage, 0);
    EXPECT_EQ(form_->Core().View.lblInfo, "Waiting for new hand");
    EXPECT_TRUE(BodyEmpty());
}

TEST_F(Tracking, LostTableShowsNotConnectedAndStopsReading) {
    Attach();
    Deal("Ah Kd", "Tc Js 9h");
    form_->CardsTimerTimer();
    // Closing the table's window makes the next pass lose it. The tracker then disconnects, stops
    // the card timer and resets the screen, while the connect timer keeps running.
    desktop_.CloseWindow(table_.id);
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
    // Two passes meet the same lasting error, but the recorder must receive only one message.
    form_->CardsTimerTimer();
    form_->CardsTimerTimer();
    ASSERT_EQ(errors_.size(), 1u) << "a lasting error shows one box, not one a second";
    EXPECT_EQ(errors_[0], "Bitmap sizes should be the same");
    // TickBusy is false after the failing pass, and once the library is restored the next pass
    // reaches stage 2 again.
    EXPECT_FALSE(form_->Core().TickBusy);
    form_->Tracker().Reader.CardLibrary = library;
    form_->CardsTimerTimer();
    EXPECT_EQ(form_->Core().Stage, 2) << "the next pass works again";
    EXPECT_EQ(form_->Core().View.lblInfo, "Hand 11 of 169");
}

// The error box opens centred over the window; with the table moved there,
// before the box is on screen it moves off the table, right of it (this
// window is not on the in-memory desktop, so nothing is below it).
TEST_F(Tracking, AnErrorBoxOverTheAttachedTableMovesOffIt) {
    Attach();
    ASSERT_TRUE(desktop_.SetWindowPlacement(table_.id, {100, 300, 900, 760}));
    // The expected box position is derived from the placement read back from the desktop, not from
    // the literal that was set.
    const auto table = desktop_.GetWindowPlacement(table_.id);
    ASSERT_TRUE(table);
    QRect shown;
    // A zero-delay timer fires inside the message box's own event loop, once the box is the active
    // modal widget. It records the box's frame and closes the box; without it, ShowMessageBox
    // would never return.
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            shown = box->frameGeometry();
            box->close();
        }
    });
    form_->ShowMessageBox(QStringLiteral("Bitmap sizes should be the same"));
    ASSERT_FALSE(shown.isNull()) << "no box was shown";
    // The box's top-left corner sits one pixel right of the table's right edge, level with the
    // table's top, and the box does not overlap the table.
    EXPECT_EQ(shown.topLeft(), QPoint(table->right + 1, table->top));
    EXPECT_FALSE(shown.intersects(QRect(table->left, table->top, table->Width(), table->Height())));
}

TEST_F(Tracking, MissingCardBitmapsEndTheProgramWithTheMessage) {
    // The fake table's process is registered with a path in a client folder that has no card
    // pictures, so connecting looks for the bitmaps there and fails.
    const std::string& client = testing::ClientFolderWithoutCards();
    desktop_.AddProcess(FakeTable::kPid, "quorvel-demo-table", client + "/poker");
    form_->show();
    form_->Tracker().btnConnectClick();
    ASSERT_EQ(errors_.size(), 1u);
    // The message begins with the fixed text and the bracketed error, names Ac.bmp under the
    // client folder, and ends with ']'. After it, the window is hidden and both timers are
    // stopped.
    EXPECT_EQ(errors_[0].rfind("Sorry, but an error occured. Please email following to "
                               "support@quorvel.example  [Error: ",
                               0),
              0u)
        << errors_[0];
    EXPECT_NE(errors_[0].find(client + "/PartyPoker/Images/Ac.bmp"), std::string::npos)
        << errors_[0];
    EXPECT_EQ(errors_[0].back(), ']');
    EXPECT_FALSE(form_->isVisible()) << "the window closes";
    EXPECT_FALSE(form_->tmrConnect->isActive());
    EXPECT_FALSE(form_->CardsTimer->isActive());
}

} // namespace
} // namespace quorvel::test
