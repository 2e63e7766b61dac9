// The campaign's judge of misread stages on made-up timelines: a hand that
// Quorvel follows as it should passes; a caption no table dealt, figures that
// belong to other cards and a view that lags the table are each caught once;
// views half-way through a pass and passes on a disturbed window are not
// held against Quorvel.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include <stdlib.h>

#include <filesystem>

#include "judge.h"

namespace quorvel::faults {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class Judge : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quorvel-judge-test-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        root_ = pattern;
        Options o;
        o.out = root_;
        Programs p;
        p.calc = p.referenceCalc = QUORVEL_CALC;
        campaign_ = std::make_unique<Campaign>(o, p, root_);
        calc_ = std::make_unique<CalcViews>(*campaign_);
        t0_ = Clock::now();

        table_.name = "table 1";
        table_.client = "party";
        table_.started = At(0);
        table_.shown = At(100);
        table_.end = At(20000);
        Stage(100, "none", 0, {});
        Stage(1000, "pockets", 1, {"Ah", "Kd"});
        Stage(2000, "flop", 1, {"Ah", "Kd", "7c", "8s", "9h"});
        Stage(3000, "turn", 1, {"Ah", "Kd", "7c", "8s", "9h", "2c"});
        Stage(4000, "none", 1, {});
        Stage(5000, "pockets", 2, {"4d", "8c"});
        Stage(6000, "none", 2, {});

        View(0, NoHand("Not connected to any poker table"));
        Line(500, kAttached);
    }

    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    Clock::time_point At(int ms) const { return t0_ + std::chrono::milliseconds(ms); }

    void Stage(int ms, const std::string& stage, int hand, std::vector<std::string> cards) {
        if (!cards.empty()) dealt_.insert(CaptionOf(cards));
        table_.stages.push_back({At(ms), stage, hand, std::move(cards), {}});
    }

    void Line(int ms, const std::string& text) { lines_.push_back({At(ms), text}); }

    void View(int ms, const QJsonObject& view) {
        Line(ms, "view: " + QJsonDocument(view).toJson(QJsonDocument::Compact).toStdString());
    }

    QJsonObject Calc(const std::vector<std::string>& cards) {
        const auto v = calc_->For(cards);
        EXPECT_TRUE(v) << "quorvel-calc --json failed";
        return v.value_or(QJsonObject());
    }

    QJsonObject NoHand(const std::string& info) {
        QJsonObject v = Calc({"Ah", "Kd"});
        v.insert("hand", QString());
        v.insert("info", QString::fromStdString(info));
        v.insert("caption", QString::fromLatin1(kStartCaption));
        return v;
    }

    // A pass that found the seat at ms and changed the stage: the window's
    // view half-way (made hand new, caption old), then the one it leaves.
    void Pass(int ms, const QJsonObject& before, const QJsonObject& after) {
        Line(ms, std::string(kPassBegins) + " 3  16777215");
        Line(ms + 2, "log: recognize pockets, recognized: 2");
        Line(ms + 30, "log: cardtimer-pockets recognized");
        QJsonObject halfway = before;
        halfway.insert("hand", after.value("hand"));
        View(ms + 31, halfway);
        Line(ms + 31, "log: update hand name, poz: 3");
        Line(ms + 32, "log: calculate");
        Line(ms + 33, "log: show game info");
        View(ms + 34, after);
    }

    // A pass in the pause: no seat, the stage none again.
    void EmptyPass(int ms, const QJsonObject& after) {
        Line(ms, "log: update hand name, poz: 0");
        Line(ms + 1, "log: calculate");
        Line(ms + 2, "log: show game info");
        View(ms + 3, after);
    }

    JudgeResult Run() { return JudgeRun(*campaign_, *calc_, "quorvel", lines_, {table_}, dealt_); }

    long long Count(const char* kind) {
        return campaign_->counts.Get(std::string("misreads: ") + kind);
    }

    std::string root_;
    std::unique_ptr<Campaign> campaign_;
    std::unique_ptr<CalcViews> calc_;
    Clock::time_point t0_;
    TableTrack table_;
    std::set<std::string> dealt_;
    std::vector<e2e::Line> lines_;
};

TEST_F(Judge, AHandFollowedStageByStagePasses) {
    const QJsonObject waiting = NoHand("Waiting for new hand");
    EmptyPass(600, waiting);
    Pass(1500, waiting, Calc({"Ah", "Kd"}));
    Pass(2500, Calc({"Ah", "Kd"}), Calc({"Ah", "Kd", "7c", "8s", "9h"}));
    Pass(3500, Calc({"Ah", "Kd", "7c", "8s", "9h"}), Calc({"Ah", "Kd", "7c", "8s", "9h", "2c"}));
    EmptyPass(4600, waiting);
    const JudgeResult r = Run();
    EXPECT_EQ(r.misreads, 0);
    // The pause, the pockets, the flop, the turn and the pause again.
    EXPECT_EQ(r.stagesJudged, 5);
    EXPECT_GE(r.settled, 4);
}

TEST_F(Judge, ACaptionOfCardsNoTableDealtIsAMisread) {
    // A board read with a gap: a card of an older hand in the middle.
    const QJsonObject gap = Calc({"Ah", "Kd", "7c", "Qs", "9h"});
    Pass(2500, Calc({"Ah", "Kd"}), gap);
    // Still on show at the next pass: the same misread.
    QJsonObject still = gap;
    still.insert("hand", QString());
    View(3500, still);
    const JudgeResult r = Run();
    EXPECT_EQ(r.misreads, 1);
    EXPECT_EQ(Count(kCardsNotDealt), 1);
}

TEST_F(Judge, PocketsWithTheLastHandsStatusAreAMisread) {
    QJsonObject stale = Calc({"4d", "8c"});
    stale.insert("info", "Approx. Hand Value: 49%");
    Pass(5500, Calc({"Ah", "Kd", "7c", "8s", "9h", "2c"}), stale);
    const JudgeResult r = Run();
    EXPECT_EQ(r.misreads, 1);
    EXPECT_EQ(Count(kOtherFigures), 1);
}

// Seen by the pass right after the turn, the new pockets keep the last hand's
// value for that pass: the preflop rank runs only below the flop. A pass later
// the same status is a misread.
TEST_F(Judge, NewPocketsKeepTheHandValueForThePassThatFirstSeesThem) {
    const QJsonObject turn = Calc({"Ah", "Kd", "7c", "8s", "9h", "2c"});
    Pass(2500, Calc({"Ah", "Kd"}), Calc({"Ah", "Kd", "7c", "8s", "9h"}));
    Pass(3500, Calc({"Ah", "Kd", "7c", "8s", "9h"}), turn);
    QJsonObject lagging = Calc({"4d", "8c"});
    lagging.insert("info", turn.value("info"));
    Pass(5500, turn, lagging);
    JudgeResult r = Run();
    EXPECT_EQ(r.misreads, 0);
    EXPECT_EQ(r.stagesJudged, 3);

    Line(6000 - 500, std::string(kPassBegins) + " 3  16777215");
    Line(6000 - 467, "log: show game info");
    r = Run();
    EXPECT_EQ(r.misreads, 1);
    EXPECT_EQ(Count(kOtherStage), 1);
}

TEST_F(Judge, AViewThatLagsTheTableForAWholePassIsAMisread) {
    Pass(2500, Calc({"Ah", "Kd"}), Calc({"Ah", "Kd", "7c", "8s", "9h"}));
    // At the turn a pass leaves the flop on show.
    Line(3500, std::string(kPassBegins) + " 3  16777215");
    Line(3533, "log: show game info");
    const JudgeResult r = Run();
    EXPECT_EQ(r.misreads, 1);
    EXPECT_EQ(Count(kOtherStage), 1);
}

TEST_F(Judge, APassOnADisturbedWindowOrAcrossARepaintIsNotJudgedByTheStage) {
    Pass(2500, Calc({"Ah", "Kd"}), Calc({"Ah", "Kd", "7c", "8s", "9h"}));
    Line(3500, std::string(kPassBegins) + " 3  16777215");
    Line(3533, "log: show game info");
    // Begun just before the pause, ended in it.
    Line(3980, std::string(kPassBegins) + " 3  16777215");
    Line(4013, "log: show game info");
    table_.disturbed.push_back({At(3300), At(3700)});
    const JudgeResult r = Run();
    EXPECT_EQ(r.misreads, 0);
    EXPECT_EQ(r.stagesJudged, 1);
}

TEST_F(Judge, ATableOfAnotherClientThanTheAttachedOneIsNotJudgedByTheStage) {
    // Quorvel reads with the pictures of the table it attached to.
    TableTrack empire = table_;
    empire.name = "table 2";
    empire.client = "empire";
    empire.started = At(21000);
    empire.shown = At(21100);
    empire.end = At(30000);
    for (auto& s : empire.stages) s.time += 21000ms;
    Line(21500, std::string(kPassBegins) + " 3  16777215");
    Line(21533, "log: show game info");
    const JudgeResult r = JudgeRun(*campaign_, *calc_, "quorvel", lines_, {table_, empire}, dealt_);
    EXPECT_EQ(r.misreads, 0);
    EXPECT_EQ(r.stagesJudged, 0);
}

} // namespace
} // namespace quorvel::faults
