// The demo table on a real X server, read the way Quorvel reads a client's
// table: the title and owner the server reports, and the window's pixels at
// the seat and board positions compared with the card files of the client
// folder found through the owner's executable.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <array>
#include <filesystem>
#include <optional>
#include <sstream>

#include "demo_process.h"
#include "demo_x11.h"
#include "shown_stage.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

// Where the poker clients put the cards' corner strips, seats 1..10.
constexpr std::array<int, 11> kSeatLeft = {0, 517, 651, 684, 660, 456, 210, 19, 7, 29, 220};
// Index 0 of each seat table is unused, so seat numbers 1..10 index them directly; kSeatLeft[s]
// and kSeatTop[s] together give the top-left corner of seat s's first pocket strip.
constexpr std::array<int, 11> kSeatTop = {0, 11, 41, 191, 301, 338, 340, 287, 181, 50, 36};
constexpr std::array<int, 5> kBoardLeft = {250, 309, 368, 427, 486};
constexpr int kBoardTop = 162;
// Each strip is 13 x 40, so FileStrip yields 520 values and ExpectStrip compares 520 screen pixels
// per card.
constexpr int kStripW = 13, kStripH = 40;

// A pixel counts as part of a card face only above this fixed threshold; used for the one-pixel
// seat probe and for scanning empty board positions.
bool FaceUp(std::int32_t colour) {
    return colour > 16000000;
}

using shown_stage::Parse;
using shown_stage::Shown;

// The table's window as the demo announced it, with what Quorvel derives
// from its owner: the client folder and the images folder of its kind.
struct Table {
    // Parsed as hexadecimal from the demo's announcement line.
    unsigned long window = 0;
    std::string exePath;
    std::string images;
};

// Waits up to 30 s for the demo's "window: " line and parses the hex id after that 8-character
// prefix. It then asks the server for the window's pid and resolves the executable through /proc.
// The images folder lies beside the executable: "EMPIRE" anywhere in the upper-cased path picks
// the EmpirePoker subfolder, anything else PartyPoker. It returns nothing only when the line never
// comes.
std::optional<Table> Attach(DemoProcess& demo, XServer& x) {
    const auto line = demo.WaitFor("window: ", 30000);
    if (!line) return std::nullopt;
    Table t;
    t.window = std::stoul(line->substr(8), nullptr, 16);
    const long pid = x.Pid(t.window);
    std::error_code ec;
    // If the link cannot be read, exePath is empty. rfind then gives npos, and npos + 1 wraps to
    // 0, so images becomes only the relative subfolder name.
    t.exePath = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
    std::string upper = t.exePath;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool empire = upper.find("EMPIRE") != std::string::npos;
    t.images = t.exePath.substr(0, t.exePath.rfind('/') + 1) +
               (empire ? "EmpirePoker/Images/" : "PartyPoker/Images/");
    return t;
}

// The 13 x 40 block at (1, 1) of a card file: what the client shows in a strip.
std::vector<std::uint32_t> FileStrip(const std::string& path) {
    // Converting to RGB32 and masking with 0xFFFFFF keeps only the red, green and blue bits of
    // each pixel.
    const QImage image = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint32_t> strip;
    // The block starts at (1, 1), so the file must be at least 14 x 41. A smaller or unreadable
    // image gives an empty vector, which ExpectStrip reports as "cannot read".
    if (image.width() < kStripW + 1 || image.height() < kStripH + 1) return strip;
    for (int y = 1; y <= kStripH; ++y)
        for (int x = 1; x <= kStripW; ++x) strip.push_back(image.pixel(x, y) & 0xFFFFFF);
    return strip;
}

// Compares the screen block whose top-left is (left, top) with the file's strip, row by row. Every
// differing pixel is counted, but only the first one's position is kept, because differ++ == 0
// holds once. If (3, 0) and (5, 2) differ, differ ends at 2 and the message names (3, 0).
void ExpectStrip(const Pixels& screen, int left, int top, const std::string& file,
                 const std::string& what) {
    const auto want = FileStrip(file);
    ASSERT_EQ(want.size(), static_cast<std::size_t>(kStripW * kStripH)) << "cannot read " << file;
    int differ = 0;
    std::string first;
    for (int y = 0; y < kStripH; ++y)
        for (int x = 0; x < kStripW; ++x)
            if (screen.At(left + x, top + y) != want[y * kStripW + x] && differ++ == 0)
                first =
                    " first at strip pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    EXPECT_EQ(differ, 0) << what << " at (" << left << ", " << top << ") differs from " << file
                         << first;
}

// What Quorvel would read off the table against what the demo says it shows.
void ExpectTableShows(const Pixels& screen, const Shown& shown, const std::string& images,
                      bool fourColour) {
    SCOPED_TRACE(shown.stage + " of hand " + std::to_string(shown.hand));
    ASSERT_EQ(screen.width, 800);
    ASSERT_EQ(screen.height, 460);
    // Stage "none" is the pause between hands: no pocket cards are expected then.
    const bool dealt = shown.stage != "none";
    // The probe pixel sits 38 rows below the strip's top. Only the player's seat may look face up,
    // and during a pause no seat may.
    for (int seat = 1; seat <= 10; ++seat)
        EXPECT_EQ(FaceUp(ColourRef(screen.At(kSeatLeft[seat], kSeatTop[seat] + 38))),
                  dealt && seat == shown.seat)
            << "probe of seat " << seat;
    // With four colours, clubs and diamonds have their own files: "Ac" becomes "Acg" and "Td"
    // becomes "Tdb". Card names are read as rank then suit at index 1.
    auto file = [&](const std::string& card) {
        std::string name = card;
        if (fourColour && card[1] == 'c') name += "g";
        if (fourColour && card[1] == 'd') name += "b";
        return images + name + ".bmp";
    };
    if (dealt) {
        ASSERT_GE(shown.cards.size(), 2u);
        const int s = shown.seat;
        // shown.cards holds the pockets at 0 and 1 and the board from 2 on. The second pocket
        // strip is 17 px right of the first and 2 px lower.
        ExpectStrip(screen, kSeatLeft[s], kSeatTop[s], file(shown.cards[0]), "first pocket card");
        ExpectStrip(screen, kSeatLeft[s] + 17, kSeatTop[s] + 2, file(shown.cards[1]),
                    "second pocket card");
        // Each seat in shown.backs must show back.bmp in both strips, at the same offsets as the
        // pockets.
        for (int seat : shown.backs) {
            ExpectStrip(screen, kSeatLeft[seat], kSeatTop[seat], images + "back.bmp",
                        "first back at seat " + std::to_string(seat));
            ExpectStrip(screen, kSeatLeft[seat] + 17, kSeatTop[seat] + 2, images + "back.bmp",
                        "second back at seat " + std::to_string(seat));
        }
    }
    // Positions past BoardCount() must hold no face pixel anywhere in the strip. At the flop, for
    // example, all 520 pixels of positions 4 and 5 are scanned.
    for (int k = 0; k < 5; ++k) {
        if (k < shown.BoardCount()) {
            ExpectStrip(screen, kBoardLeft[k], kBoardTop, file(shown.cards[2 + k]),
                        "board card " + std::to_string(k + 1));
            continue;
        }
        int white = 0;
        for (int y = 0; y < kStripH; ++y)
            for (int x = 0; x < kStripW; ++x)
                white += FaceUp(ColourRef(screen.At(kBoardLeft[k] + x, kBoardTop + y)));
        EXPECT_EQ(white, 0) << "card face at empty board position " << k + 1;
    }
}

std::string Upper(std::string s) {
    // The unsigned char cast keeps toupper defined for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Two one-hand runs, real money and then play money, each judged by the title, size and owner
// tests Quorvel applies to a client table.
TEST(DemoWindow, TitleSizeAndOwnerAreThoseOfAClientTable) {
    XServer x;
    ASSERT_TRUE(x.Ok()) << "no X display";
    for (const bool play : {false, true}) {
        SCOPED_TRACE(play ? "play money" : "real money");
        std::vector<std::string> args = {"--seed", "1", "--step-ms", "200", "--hands", "1"};
        if (play) args.push_back("--play-money");
        DemoProcess demo(args);
        const auto table = Attach(demo, x);
        ASSERT_TRUE(table);
        const std::string title = x.Title(table->window);
        const bool hold = title.find("Hold") != std::string::npos;
        const bool dollar = title.find('$') != std::string::npos;
        // Both capitalisations count as play money.
        const bool playMoney = title.find("Play money") != std::string::npos ||
                               title.find("Play Money") != std::string::npos;
        // Found as a table, then confirmed.
        EXPECT_TRUE((hold && dollar) || playMoney) << title;
        EXPECT_TRUE(hold && (dollar || title.find("Play") != std::string::npos)) << title;
        EXPECT_EQ(playMoney, play) << title;
        EXPECT_EQ(dollar, !play) << title;

        // 800 x 460 is the size ExpectTableShows also requires of grabbed frames.
        int w = 0, h = 0;
        ASSERT_TRUE(x.Size(table->window, w, h));
        EXPECT_EQ(w, 800);
        EXPECT_EQ(h, 460);
        // A PartyPoker table runs in place, its deck beside it.
        EXPECT_EQ(x.Pid(table->window), demo.Pid());
        // The path is canonicalised so that it compares equal to what /proc reports, whatever
        // links lead to the build's demo.
        EXPECT_EQ(table->exePath, fs::canonical(QUORVEL_DEMO_TABLE).string());
        EXPECT_EQ(Upper(table->exePath).find("EMPIRE"), std::string::npos);
        EXPECT_TRUE(fs::exists(table->images + "Ks.bmp")) << table->images;
        EXPECT_EQ(demo.Wait(20000), 0);
    }
}

// One run per seat with seed seat * 7, dealt straight to the river. Even seats use four colours,
// so both file namings are covered. The river frame is judged with all 7 cards, then the following
// pause, where only backs and no faces may show.
TEST(DemoWindow, CardsFillEverySeatsStripsPixelForPixel) {
    XServer x;
    ASSERT_TRUE(x.Ok()) << "no X display";
    for (int seat = 1; seat <= 10; ++seat) {
        const bool fourColour = seat % 2 == 0;
        SCOPED_TRACE("seat " + std::to_string(seat) + (fourColour ? ", four colours" : ""));
        std::vector<std::string> args = {"--seat",
                                         std::to_string(seat),
                                         "--seed",
                                         std::to_string(seat * 7),
                                         "--start-at-river",
                                         "--hands",
                                         "1",
                                         "--step-ms",
                                         "400"};
        if (fourColour) args.push_back("--four-colour");
        DemoProcess demo(args);
        const auto table = Attach(demo, x);
        ASSERT_TRUE(table);
        const auto river = demo.WaitFor("stage: river", 20000);
        ASSERT_TRUE(river);
        const Shown shown = Parse(*river);
        ASSERT_EQ(shown.seat, seat);
        ASSERT_EQ(shown.cards.size(), 7u);
        ExpectTableShows(x.Grab(table->window), shown, table->images, fourColour);
        const auto pause = demo.WaitFor("stage: none", 20000);
        ASSERT_TRUE(pause);
        ExpectTableShows(x.Grab(table->window), Parse(*pause), table->images, fourColour);
        EXPECT_EQ(demo.Wait(20000), 0);
    }
}

// rfind with position 0 only matches the prefix at the start of a line.
std::vector<std::string> StageLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines)
        if (line.rfind("stage: ", 0) == 0) out.push_back(line);
    return out;
}

// The first run, seed 11 at 300 ms steps, judges each stage's frame. Three hands give 16 stage
// lines: the opening pause, then pockets, flop, turn, river and a pause for each hand. That makes
// seen[4] the first hand's river.
TEST(DemoWindow, EachStageShowsItsCardsAndASeedReplaysTheDeals) {
    XServer x;
    ASSERT_TRUE(x.Ok()) << "no X display";
    std::vector<std::string> seen;
    {
        DemoProcess demo({"--seed", "11", "--hands", "3", "--step-ms", "300"});
        const auto table = Attach(demo, x);
        ASSERT_TRUE(table);
        // The loop ends once no stage line arrives within 20 s.
        while (const auto line = demo.WaitFor("stage: ", 20000)) {
            ExpectTableShows(x.Grab(table->window), Parse(*line), table->images, false);
            seen.push_back(*line);
        }
        EXPECT_EQ(demo.Wait(20000), 0);
    }
    // Pause, then pockets, flop, turn, river and a pause for each hand.
    ASSERT_EQ(seen.size(), 16u);
    EXPECT_EQ(seen.front(), "stage: none hand: 0");
    EXPECT_EQ(Parse(seen[4]).stage, "river");

    // Replays with 20 ms steps and no grabs. The output must open with the seed line, and the
    // stage lines for seed 11 must equal the slow run's, so the deals do not depend on the step
    // time. Seed 12 must give different ones.
    auto run = [](const std::string& seed) {
        DemoProcess demo({"--seed", seed, "--hands", "3", "--step-ms", "20"});
        EXPECT_EQ(demo.Wait(30000), 0);
        EXPECT_EQ(demo.Lines().front(), "seed: " + seed);
        return StageLines(demo.Lines());
    };
    EXPECT_EQ(run("11"), seen);
    EXPECT_NE(run("12"), seen);
}

TEST(DemoWindow, AnEmpirePokerTableRunsFromAnEmpirePokerFolderAndShowsItsCards) {
    XServer x;
    ASSERT_TRUE(x.Ok()) << "no X display";
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // A fresh XDG_RUNTIME_DIR gives the EmpirePoker copy a folder of this test's own.
    DemoProcess demo({"--client", "empire", "--seat", "3", "--seed", "8", "--start-at-river",
                      "--hands", "1", "--step-ms", "400"},
                     {"XDG_RUNTIME_DIR=" + runtime.path().toStdString()});
    const auto table = Attach(demo, x);
    ASSERT_TRUE(table);
    // The same process, now running from its copy.
    EXPECT_EQ(x.Pid(table->window), demo.Pid());
    EXPECT_NE(Upper(table->exePath).find("EMPIRE"), std::string::npos) << table->exePath;
    // rfind at position 0 checks that the executable now lies under the temporary runtime folder.
    EXPECT_EQ(table->exePath.rfind(runtime.path().toStdString() + "/", 0), 0u) << table->exePath;
    // The name appears twice: the copy's folder ends in EmpirePoker, and Attach adds
    // "EmpirePoker/Images/" beside the executable.
    EXPECT_NE(table->images.find("/EmpirePoker/EmpirePoker/Images/"), std::string::npos);
    const auto river = demo.WaitFor("stage: river", 20000);
    ASSERT_TRUE(river);
    ExpectTableShows(x.Grab(table->window), Parse(*river), table->images, false);
    EXPECT_EQ(demo.Wait(20000), 0);
}

} // namespace
} // namespace quorvel::test
