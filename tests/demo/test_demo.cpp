// The demo table's game and command line, and the EmpirePoker copy, without
// a display.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <set>

#include "client_copy.h"
#include "dealer.h"
#include "demo_process.h"
#include "options.h"

namespace quorvel::demo {
namespace {

namespace fs = std::filesystem;

// Deals up to steps stages from a fresh dealer and returns their stage lines; the loop stops at
// Finished, so a run with a hand limit can return fewer lines.
std::vector<std::string> Play(const DealerSettings& settings, int steps) {
    Dealer dealer(settings);
    std::vector<std::string> lines;
    for (int i = 0; i < steps && !dealer.Finished(); ++i) lines.push_back(StageLine(dealer.Next()));
    return lines;
}

TEST(DemoDealer, TheSameSeedDealsTheSameHandsAndAnotherSeedDoesNot) {
    DealerSettings a;
    a.seed = 20240611;
    DealerSettings b = a;
    b.seed = a.seed + 1;
    // Each hand takes five Next calls, pockets through none, so 200 stages are 40 hands.
    const auto first = Play(a, 200);
    EXPECT_EQ(first, Play(a, 200));
    EXPECT_NE(first, Play(b, 200));
    // Pinned, so a change to the dealing shows up here before it breaks a
    // recorded replay: mt19937(1) starts with 1791095845, which puts the
    // player at seat 1 + 5.
    EXPECT_EQ(StageLine(Dealer(DealerSettings{}).Next()),
              "stage: pockets hand: 1 seat: 6 backs: 1,2,3,5,7,8 cards: Ts Ks");
}

// Three runs: fixedSeat 0 lets the dealer pick the seat, seat 3 with backs, and seat 10 with backs
// turned off.
TEST(DemoDealer, HandsAreValidAndEveryCardAndSeatComesUp) {
    struct Case {
        int fixedSeat;
        bool backs;
    };
    for (const Case c : {Case{0, true}, Case{3, true}, Case{10, false}}) {
        SCOPED_TRACE("seat " + std::to_string(c.fixedSeat) + (c.backs ? " with" : " without") +
                     " backs");
        DealerSettings settings;
        settings.seed = 99;
        settings.fixedSeat = c.fixedSeat;
        settings.backs = c.backs;
        Dealer dealer(settings);
        std::set<std::string> cards;
        std::set<int> seats;
        std::set<std::size_t> backCounts;
        // 400 hands of five stages each, so that every card, every seat and every count of backs
        // has a chance to come up.
        for (int hand = 1; hand <= 400; ++hand) {
            const Stage expected[] = {Stage::Pockets, Stage::Flop, Stage::Turn, Stage::River,
                                      Stage::None};
            // ASSERT inside the loops ends the whole test at the first bad hand instead of
            // reporting the same fault 400 times.
            for (Stage stage : expected) ASSERT_EQ(dealer.Next().stage, stage);
            const Hand& h = dealer.State().hand;
            ASSERT_EQ(h.number, hand);
            std::set<std::string> inHand;
            for (const Card& card : h.pockets) inHand.insert(CardName(card));
            for (const Card& card : h.board) inHand.insert(CardName(card));
            // Two pockets and five board cards give 7 names; fewer means a card was dealt twice in
            // one hand.
            ASSERT_EQ(inHand.size(), 7u) << "a card dealt twice";
            cards.insert(inHand.begin(), inHand.end());
            if (c.fixedSeat) {
                ASSERT_EQ(h.seat, c.fixedSeat);
            } else {
                ASSERT_TRUE(h.seat >= 1 && h.seat <= kSeatCount);
            }
            seats.insert(h.seat);
            if (!c.backs) {
                ASSERT_TRUE(h.backs.empty());
                continue;
            }
            ASSERT_FALSE(h.backs.empty());
            backCounts.insert(h.backs.size());
            // Backs must be strictly ascending, must lie within 1 to kSeatCount, and must never
            // include the player's own seat.
            for (std::size_t i = 0; i < h.backs.size(); ++i) {
                ASSERT_NE(h.backs[i], h.seat);
                ASSERT_TRUE(h.backs[i] >= 1 && h.backs[i] <= kSeatCount);
                if (i) {
                    ASSERT_LT(h.backs[i - 1], h.backs[i]);
                }
            }
        }
        // 13 ranks times 4 suits is 52 names, written rank first, as CardName prints them.
        for (char rank : std::string("A23456789TJQK"))
            for (char suit : std::string("cdhs"))
                EXPECT_TRUE(cards.count(std::string{rank, suit})) << rank << suit << " never dealt";
        // With a random seat, all 10 seats must appear; with a fixed seat, only that one.
        EXPECT_EQ(seats.size(), c.fixedSeat ? 1u : 10u);
        if (c.backs) {
            EXPECT_EQ(backCounts.size(), 9u) << "1 to 9 other seats";
        }
    }
}

// With startAtRiver and hands = 2, the first hand opens at the river, so the run is river and
// none, then the full second hand: 7 stages. Before the first Next the state prints as hand 0 with
// no seat or cards.
TEST(DemoDealer, StartAtRiverAndHandLimitShapeTheRun) {
    DealerSettings settings;
    settings.seed = 5;
    settings.startAtRiver = true;
    settings.hands = 2;
    Dealer dealer(settings);
    EXPECT_EQ(StageLine(dealer.State()), "stage: none hand: 0");
    std::vector<std::string> stages;
    while (!dealer.Finished()) stages.push_back(StageName(dealer.Next().stage));
    EXPECT_EQ(stages, (std::vector<std::string>{"river", "none", "pockets", "flop", "turn", "river",
                                                "none"}));
}

// The expected names show how cards read: Card{2, 1} is Ah and Card{0, 10} is Tc. The first value
// picks the suit in the order c, d, h, s, and the second the rank, with 1 for the ace.
TEST(DemoDealer, StageLinesListThePlayersCardsThenTheBoard) {
    TableState state;
    state.hand.number = 12;
    state.hand.seat = 7;
    state.hand.backs = {1, 10};
    state.hand.pockets = {Card{2, 1}, Card{1, 13}};
    state.hand.board = {Card{0, 7}, Card{3, 8}, Card{2, 9}, Card{0, 10}, Card{1, 2}};
    // A none stage prints only the hand number; the board then grows from 3 cards to 4 and 5.
    const std::pair<Stage, const char*> cases[] = {
        {Stage::None, "stage: none hand: 12"},
        {Stage::Pockets, "stage: pockets hand: 12 seat: 7 backs: 1,10 cards: Ah Kd"},
        {Stage::Flop, "stage: flop hand: 12 seat: 7 backs: 1,10 cards: Ah Kd 7c 8s 9h"},
        {Stage::Turn, "stage: turn hand: 12 seat: 7 backs: 1,10 cards: Ah Kd 7c 8s 9h Tc"},
        {Stage::River, "stage: river hand: 12 seat: 7 backs: 1,10 cards: Ah Kd 7c 8s 9h Tc 2d"},
    };
    for (const auto& [stage, line] : cases) {
        state.stage = stage;
        EXPECT_EQ(StageLine(state), line);
    }
    // With no backs the field is printed as "-", which shown_stage::Parse reads as an empty list.
    state.hand.backs.clear();
    state.stage = Stage::Pockets;
    EXPECT_EQ(StageLine(state), "stage: pockets hand: 12 seat: 7 backs: - cards: Ah Kd");
}

// Seat must be 1 to 10 (0 and 11 fail, 10 passes), step-ms and hands must be at least 1, and seed
// must fit 32 bits unsigned: 4294967295 passes, 4294967296 fails. Every Error must come with a
// message.
TEST(DemoOptions, ValuesAreCheckedAndReadIntoOptions) {
    struct Case {
        QStringList args;
        ParseResult result;
    };
    const Case cases[] = {
        {{}, ParseResult::Run},
        {{"--help"}, ParseResult::Help},
        {{"--seat", "0"}, ParseResult::Error},
        {{"--seat", "11"}, ParseResult::Error},
        {{"--seat", "x"}, ParseResult::Error},
        {{"--step-ms", "0"}, ParseResult::Error},
        {{"--hands", "0"}, ParseResult::Error},
        {{"--seed", "-1"}, ParseResult::Error},
        {{"--seed", "4294967296"}, ParseResult::Error},
        {{"--client", "pokerstars"}, ParseResult::Error},
        {{"--frobnicate"}, ParseResult::Error},
        {{"extra"}, ParseResult::Error},
    };
    for (const Case& c : cases) {
        Options options;
        QString message;
        // The program name goes first because ParseOptions takes the whole command line.
        EXPECT_EQ(ParseOptions(QStringList{"quorvel-demo-table"} + c.args, options, message),
                  c.result)
            << c.args.join(' ').toStdString();
        if (c.result == ParseResult::Error) {
            EXPECT_FALSE(message.isEmpty());
        }
    }

    Options o;
    QString message;
    // This also shows that --speed sets stepMs and that the client name is accepted in mixed case.
    ASSERT_EQ(ParseOptions({"quorvel-demo-table", "--speed", "1500", "--seed", "4294967295",
                            "--seat", "10", "--client", "Empire", "--start-at-river",
                            "--play-money", "--hands", "3", "--no-backs", "--four-colour"},
                           o, message),
              ParseResult::Run)
        << message.toStdString();
    EXPECT_EQ(o.stepMs, 1500);
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.seat, 10);
    EXPECT_EQ(o.clientKind, kEmpirePoker);
    EXPECT_TRUE(o.startAtRiver && o.playMoney && o.fourColour);
    EXPECT_FALSE(o.backs);
    EXPECT_EQ(o.hands, 3);

    // The defaults: 3000 ms per step, no seed, a random seat (0), PartyPoker, and backs shown.
    Options d;
    ASSERT_EQ(ParseOptions({"quorvel-demo-table"}, d, message), ParseResult::Run);
    EXPECT_EQ(d.stepMs, 3000);
    EXPECT_FALSE(d.seed.has_value());
    EXPECT_EQ(d.seat, 0);
    EXPECT_EQ(d.clientKind, kPartyPoker);
    EXPECT_TRUE(d.backs);
}

// "empire" matches in any letter case anywhere in the path, but not when a slash splits it.
// FolderOf keeps the trailing slash and is empty for a bare file name.
TEST(DemoClientFolder, EmpireIsFoundInAnyLetterCase) {
    EXPECT_TRUE(PathNamesEmpire("/opt/EmpirePoker/table"));
    EXPECT_TRUE(PathNamesEmpire("/home/u/empire/table"));
    EXPECT_TRUE(PathNamesEmpire("/x/eMpIrE.exe"));
    EXPECT_FALSE(PathNamesEmpire("/opt/PartyPoker/table"));
    EXPECT_FALSE(PathNamesEmpire("/opt/Empir/e"));
    EXPECT_EQ(FolderOf("/a/b/table"), "/a/b/");
    EXPECT_EQ(FolderOf("table"), "");
}

// The whole file as bytes; a missing file reads as an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& text) {
    // The temporary stream truncates the file and is flushed and closed at the end of the
    // statement, so the next read sees the text.
    std::ofstream(path, std::ios::binary) << text;
}

// Builds a build folder holding the program and an EmpirePoker/Images deck with two .bmp files and
// one file that isn't a card, plus an empty run folder that serves as the base for copies.
class EmpireCopyTest : public ::testing::Test {
  protected:
    QTemporaryDir tmp;
    fs::path source, base, exe;

    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        source = fs::path(tmp.path().toStdString()) / "build";
        base = fs::path(tmp.path().toStdString()) / "run";
        fs::create_directories(source / "EmpirePoker" / "Images");
        fs::create_directories(base);
        exe = source / "quorvel-demo-table";
        WriteAll(exe, "program v1");
        WriteAll(source / "EmpirePoker" / "Images" / "Ah.bmp", "ace of hearts");
        WriteAll(source / "EmpirePoker" / "Images" / "back.bmp", "back");
        WriteAll(source / "EmpirePoker" / "Images" / "notes.txt", "not a card");
    }
    // The per-user folder that MakeEmpireCopy is expected to create under the base, named with the
    // user's uid.
    fs::path Root() const { return base / ("quorvel-demo-" + std::to_string(getuid())); }
};

TEST_F(EmpireCopyTest, TheCopyAndItsDeckLieInAnEmpirePokerFolderAndAreRefreshed) {
    std::string error;
    const std::string copy = MakeEmpireCopy(exe.string(), base.string(), error);
    // The copy lands in Root/EmpirePoker, with its deck nested in a further EmpirePoker/Images
    // beside it, and only .bmp files are copied.
    ASSERT_EQ(copy, (Root() / "EmpirePoker" / "quorvel-demo-table").string()) << error;
    EXPECT_TRUE(PathNamesEmpire(copy));
    EXPECT_EQ(ReadAll(copy), "program v1");
    EXPECT_EQ(access(copy.c_str(), X_OK), 0);
    const fs::path images = Root() / "EmpirePoker" / "EmpirePoker" / "Images";
    EXPECT_EQ(fs::path(FolderOf(copy)) / "EmpirePoker" / "Images", images);
    EXPECT_EQ(ReadAll(images / "Ah.bmp"), "ace of hearts");
    EXPECT_EQ(ReadAll(images / "back.bmp"), "back");
    EXPECT_FALSE(fs::exists(images / "notes.txt"));
    struct stat st {};
    ASSERT_EQ(stat(Root().c_str(), &st), 0);
    // No group or other permission bits may be set on the per-user folder.
    EXPECT_EQ(st.st_mode & 077, 0u) << "the per-user folder is private";

    // A rebuilt program and deck replace the old copy.
    WriteAll(exe, "program v2");
    WriteAll(source / "EmpirePoker" / "Images" / "Ah.bmp", "new ace");
    // A second call returns the same path and overwrites both the program and the cards.
    ASSERT_EQ(MakeEmpireCopy(exe.string(), base.string(), error), copy) << error;
    EXPECT_EQ(ReadAll(copy), "program v2");
    EXPECT_EQ(ReadAll(images / "Ah.bmp"), "new ace");
    // Every file left in the images folder must still be a .bmp.
    for (const auto& entry : fs::directory_iterator(images))
        EXPECT_EQ(entry.path().extension(), ".bmp") << "left behind: " << entry.path();
}

TEST_F(EmpireCopyTest, RefusesAFolderItDoesNotOwnAloneAndAMissingDeck) {
    std::string error;
    fs::create_directories(base / "elsewhere");
    // A symlink in place of the per-user folder must be refused, and nothing may be written into
    // the folder it points to.
    fs::create_directory_symlink(base / "elsewhere", Root());
    EXPECT_EQ(MakeEmpireCopy(exe.string(), base.string(), error), "");
    EXPECT_NE(error.find("not a private folder"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(base / "elsewhere"));

    // fs::remove deletes the link itself, not the folder it points to.
    fs::remove(Root());
    fs::create_directory(Root());
    // perms::all opens the folder to everyone, which must be refused as well.
    fs::permissions(Root(), fs::perms::all);
    EXPECT_EQ(MakeEmpireCopy(exe.string(), base.string(), error), "");
    EXPECT_NE(error.find("not a private folder"), std::string::npos) << error;

    // Without the source deck the call returns an empty path and an error naming no deck.
    fs::remove_all(source / "EmpirePoker");
    EXPECT_EQ(MakeEmpireCopy(exe.string(), base.string(), error), "");
    EXPECT_NE(error.find("no deck"), std::string::npos) << error;
}

TEST(DemoProgram, ACopyOutsideAnEmpirePokerFolderStopsInsteadOfCopyingAgain) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const std::vector<std::string> env = {"QUORVEL_DEMO_REEXEC=1", "QT_QPA_PLATFORM=offscreen",
                                          "XDG_RUNTIME_DIR=" + runtime.path().toStdString()};
    // With QUORVEL_DEMO_REEXEC set, the program running from its build path must exit with status
    // 1, print no lines, and leave the runtime folder empty, so it made no copy. The offscreen
    // platform needs no display.
    test::DemoProcess demo({"--client", "empire", "--step-ms", "50", "--hands", "1"}, env);
    EXPECT_EQ(demo.Wait(10000), 1);
    EXPECT_TRUE(demo.Lines().empty());
    EXPECT_TRUE(QDir(runtime.path()).isEmpty());

    // An out-of-range seat must end with status 2.
    test::DemoProcess bad({"--seat", "11"}, {"QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(bad.Wait(10000), 2);
}

} // namespace
} // namespace quorvel::demo
