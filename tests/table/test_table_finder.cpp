#include <gtest/gtest.h>

#include <algorithm>

#include "fake_desktop.h"
#include "recording_front_end.h"
#include "table/card_library.h"
#include "table/table_finder.h"
#include "table_test_support.h"
#include "tracker/hand_tracker.h"

namespace quorvel {
namespace {

using platform::FakeDesktop;
using platform::FakeWindow;
using platform::WindowId;

TEST(TableTitle, CandidatesAndConfirmation) {
    struct Case {
        const char* title;
        bool candidate, confirmed;
    } cases[] = {
        {"Hold'em Table 3 - $0.50/$1", true, true},
        {"Texas Hold'em - Play money", true, true},
        {"Texas Hold'em - Play Money", true, true},
        {"Play money lobby", true, false}, // no "Hold": never attached
        {"hold'em $1/$2", false, false},   // case-sensitive
        {"Omaha $1/$2", false, false},
        {"Hold'em tournament lobby", false, false},
        {"Hold'em - Play chips", false, true}, // confirmed, but never a candidate
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsTableTitle(c.title), c.candidate) << c.title;
        EXPECT_EQ(ConfirmsTable(c.title), c.confirmed) << c.title;
    }
}

// The connect attempt as the loop runs it.
class TableFinderTest : public ::testing::Test {
  protected:
    void SetUp() override { tracker_.FormCreate(); }
    // A window owned by a new process running the given executable.
    WindowId AddTable(const std::string& title, const std::string& exePath, bool visible = true) {
        FakeWindow w;
        w.title = title;
        w.className = "PokerTableClass";
        w.pid = nextPid_++;
        w.visible = visible;
        w.pixels = platform::RgbImage(800, 460);
        w.placement = {100, 100, 900, 560};
        desktop_.AddProcess(w.pid, "client", exePath);
        return desktop_.AddWindow(std::move(w));
    }
    std::string Client(const std::string& exe = "client") const {
        return testing::DeckFolder() + "/" + exe;
    }
    std::vector<std::string> Memo() const {
        return {core_.View.Memo1.begin(), core_.View.Memo1.end()};
    }

    FakeDesktop desktop_;
    testing::RecordingFrontEnd frontEnd_;
    HandTracker tracker_{desktop_, frontEnd_};
    MainCore& core_ = tracker_.Core;
    TableReader& reader_ = tracker_.Reader;
    TableFinder& finder_ = tracker_.Finder;
    // The cards timer switched on, then the windows arranged: our window, which
    // the fake desktop does not hold, is moved below the 460 pixels of the table.
    std::vector<std::string>& calls_ = frontEnd_.calls;
    std::uint32_t nextPid_ = 4000;
};

const std::vector<std::string> kTimerThenArrange = {"timer on", "move 4 461"};

TEST_F(TableFinderTest, AttachesToARealMoneyTable) {
    AddTable("Notes", "/usr/bin/editor");
    const WindowId table = AddTable("Hold'em Table 3 - $0.50/$1", Client());
    tracker_.btnConnectClick();
    EXPECT_TRUE(core_.Connected);
    EXPECT_EQ(reader_.TableWindow, table);
    EXPECT_EQ(reader_.ClientKind, kPartyPoker);
    EXPECT_EQ(reader_.CardLibrary.size(), 78u);
    EXPECT_EQ(Memo(), (std::vector<std::string>{
                          "PokerTableClass: Hold'em Table 3 - $0.50/$1", "Connected to Table. GUT!",
                          "s= Hold'em Table 3 - $0.50/$1", "TN: ", testing::DeckFolder() + "/"}));
    EXPECT_EQ(calls_, kTimerThenArrange);
    EXPECT_EQ(desktop_.GetWindowPlacement(table), (platform::WindowRect{4, 0, 804, 460}));
    EXPECT_TRUE(finder_.WindowList.empty()) << "the list lives only during an attempt";
}

TEST_F(TableFinderTest, LastCandidateWinsAndEveryOneIsNoted) {
    AddTable("Hold'em A - $1/$2", Client());
    const WindowId second = AddTable("Hold'em B - Play money", Client());
    tracker_.btnConnectClick();
    EXPECT_EQ(reader_.TableWindow, second);
    const auto memo = Memo();
    ASSERT_GE(memo.size(), 2u);
    EXPECT_EQ(memo[0], "PokerTableClass: Hold'em A - $1/$2");
    EXPECT_EQ(memo[1], "PokerTableClass: Hold'em B - Play money");
}

TEST_F(TableFinderTest, CandidateWithoutHoldIsNotAttached) {
    const WindowId lobby = AddTable("Play money lobby", Client());
    tracker_.btnConnectClick();
    EXPECT_EQ(reader_.TableWindow, lobby) << "it is the candidate";
    EXPECT_FALSE(core_.Connected);
    EXPECT_TRUE(calls_.empty());
    EXPECT_TRUE(reader_.CardLibrary.empty());
}

TEST_F(TableFinderTest, HiddenUntitledAndLowerCaseWindowsAreIgnored) {
    AddTable("Hold'em Table - $1/$2", Client(), /*visible=*/false);
    AddTable("", Client());
    AddTable("hold'em - $1/$2", Client());
    tracker_.btnConnectClick();
    EXPECT_EQ(reader_.TableWindow, platform::kNoWindow);
    EXPECT_FALSE(core_.Connected);
    EXPECT_TRUE(Memo().empty());
}

TEST_F(TableFinderTest, EmpireInThePathInAnyCaseMeansEmpirePoker) {
    struct Case {
        std::string exe;
        int kind;
    } cases[] = {{"EmPiRePoker/poker.exe", kEmpirePoker}, {"party/poker.exe", kPartyPoker}};
    for (const auto& c : cases) {
        // The library is read from the kind's own folder below the client folder.
        const std::string folder = testing::ScratchFolder();
        const std::string client = folder + "/" + c.exe.substr(0, c.exe.find('/'));
        // Copied to a folder that is not there yet: MinGW's library cannot copy
        // a folder into one that exists.
        std::filesystem::copy(testing::DeckFolder(), client,
                              std::filesystem::copy_options::recursive);
        std::filesystem::remove_all(client +
                                    (c.kind == kEmpirePoker ? "/PartyPoker" : "/EmpirePoker"));
        FakeDesktop desktop;
        testing::RecordingFrontEnd frontEnd;
        HandTracker tracker(desktop, frontEnd);
        tracker.FormCreate();
        MainCore& core = tracker.Core;
        TableReader& reader = tracker.Reader;
        FakeWindow w;
        w.title = "Hold'em - $1/$2";
        w.pid = 77;
        desktop.AddProcess(77, "poker.exe", folder + "/" + c.exe);
        desktop.AddWindow(std::move(w));
        tracker.btnConnectClick();
        EXPECT_TRUE(core.Connected) << c.exe;
        EXPECT_EQ(reader.ClientKind, c.kind) << c.exe;
        EXPECT_EQ(reader.CardLibrary.size(), 78u) << c.exe;
    }
}

TEST_F(TableFinderTest, WhileAttachedAnAttemptChangesNothing) {
    const WindowId first = AddTable("Hold'em A - $1/$2", Client());
    tracker_.btnConnectClick();
    const auto memo = Memo();
    AddTable("Hold'em B - $5/$10", Client());
    tracker_.btnConnectClick();
    EXPECT_EQ(reader_.TableWindow, first);
    EXPECT_EQ(Memo(), memo);
    EXPECT_EQ(calls_, kTimerThenArrange);
}

// A table whose client folder has its images folder but not every card: the
// load fails, the message names the file, and the program ends.
TEST_F(TableFinderTest, ACardMissingFromTheClientFolderEndsTheProgram) {
    const std::string folder = testing::ScratchFolder();
    std::filesystem::create_directories(folder + "/PartyPoker/Images");
    AddTable("Hold'em - $1/$2", folder + "/client");
    tracker_.btnConnectClick();
    ASSERT_EQ(frontEnd_.libraryFailures.size(), 1u);
    EXPECT_NE(frontEnd_.libraryFailures[0].find(
                  "[Error: " + ImageFolder(folder + "/", kPartyPoker) + "Ac.bmp: file not found]"),
              std::string::npos)
        << frontEnd_.libraryFailures[0];
    EXPECT_TRUE(core_.Connected) << "attached before the load";
    EXPECT_EQ(Memo().back(), folder + "/");
    EXPECT_EQ(calls_, std::vector<std::string>{"timer off"})
        << "no arrangement after a failed load";
    EXPECT_TRUE(tracker_.Ended());
    // The program is ending: no tick does anything any more.
    const auto memo = Memo();
    core_.Connected = false;
    tracker_.btnConnectClick();
    tracker_.CardsTimerTimer();
    EXPECT_EQ(Memo(), memo);
    EXPECT_EQ(frontEnd_.libraryFailures.size(), 1u);
}

// Windows with a table's title whose program is no poker client (a browser tab
// about hold'em, a note), has no owner or has ended are passed over with the
// reason; the real table is attached even though they come later.
TEST_F(TableFinderTest, WindowsThatOnlyLookLikeTablesArePassedOver) {
    const WindowId table = AddTable("Hold'em Table 3 - $0.50/$1", Client());
    AddTable("Texas Hold'em $1/$2 strategy - Browser", "/usr/lib/browser/browser");
    FakeWindow noOwner;
    noOwner.title = "Hold'em notes - $5 buy-in";
    noOwner.className = "Notes";
    desktop_.AddWindow(noOwner);
    FakeWindow ended = noOwner;
    ended.title = "Hold'em - Play money";
    ended.pid = 9999; // no such process
    desktop_.AddWindow(ended);

    tracker_.btnConnectClick();
    EXPECT_TRUE(core_.Connected);
    EXPECT_EQ(reader_.TableWindow, table);
    EXPECT_TRUE(frontEnd_.libraryFailures.empty());
    const auto memo = Memo();
    ASSERT_GE(memo.size(), 4u);
    EXPECT_EQ(memo[0], "PokerTableClass: Hold'em Table 3 - $0.50/$1");
    EXPECT_EQ(memo[1], "PokerTableClass: Texas Hold'em $1/$2 strategy - Browser - passed over: "
                       "no PartyPoker/Images beside /usr/lib/browser/browser");
    EXPECT_EQ(memo[2],
              "Notes: Hold'em notes - $5 buy-in - passed over: its program cannot be read");
    EXPECT_EQ(memo[3], "Notes: Hold'em - Play money - passed over: its program cannot be read");
    EXPECT_EQ(memo[4], "Connected to Table. GUT!");
}

// The client folder is told by the program, its kind by the program's path:
// "empire" in it means EmpirePoker. A client whose path says so by chance (a
// PartyPoker client below "Empire State Games") has only the other client's
// pictures beside it and is read with those, with a memo line that says so;
// a program with neither is passed over.
TEST_F(TableFinderTest, AKindWhosePicturesAreMissingGivesWayToTheOtherKind) {
    const std::string folder = testing::ScratchFolder() + "/Empire State Games/client";
    std::filesystem::create_directories(folder);
    AddTable("Hold'em - $1/$2", folder + "/poker.exe");
    tracker_.btnConnectClick();
    EXPECT_FALSE(core_.Connected);
    EXPECT_EQ(Memo().back(), "PokerTableClass: Hold'em - $1/$2 - passed over: no "
                             "EmpirePoker/Images beside " +
                                 folder + "/poker.exe");

    std::filesystem::copy(testing::DeckFolder() + "/PartyPoker", folder + "/PartyPoker",
                          std::filesystem::copy_options::recursive);
    tracker_.btnConnectClick();
    ASSERT_TRUE(core_.Connected);
    EXPECT_EQ(reader_.ClientKind, kPartyPoker);
    EXPECT_EQ(reader_.CardLibrary.size(), 78u);
    EXPECT_EQ(Memo().back(), "no EmpirePoker/Images beside the client, read as PartyPoker from "
                             "PartyPoker/Images");
    EXPECT_EQ(ClientKindOf(folder + "/poker.exe"), kEmpirePoker) << "the path still says empire";
}

TEST_F(TableFinderTest, ClosedTableIsNotFoundAgainUntilAnotherAppears) {
    const WindowId table = AddTable("Hold'em - $1/$2", Client());
    tracker_.btnConnectClick();
    desktop_.CloseWindow(table);
    core_.Connected = false; // as the reader does when the window is lost
    calls_.clear();
    tracker_.btnConnectClick();
    EXPECT_FALSE(core_.Connected);
    EXPECT_EQ(reader_.TableWindow, table) << "still names the closed window";
    const WindowId next = AddTable("Hold'em - $2/$4", Client());
    tracker_.btnConnectClick();
    EXPECT_TRUE(core_.Connected);
    EXPECT_EQ(reader_.TableWindow, next);
}

} // namespace
} // namespace quorvel
