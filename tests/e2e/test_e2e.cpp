// Quorvel against the demo table on a private X server: attaching, arranging
// the windows, following fixed-seed hands stage by stage, the chance selector,
// a table that goes away and a new one (an EmpirePoker one) that comes, a
// hand that is first seen at the river, a table without its card pictures,
// and quorvel-calc --follow, the same loop without the window.
//
// What Quorvel shows is read from its "view: " trace lines and, for the
// caption, from the X server; what it should show comes from quorvel-calc for
// the cards the demo table says it dealt. Quorvel reads the table once a second
// and a pass can fall on the demo's repaint (pockets read before it, board
// after), so a stage is judged by the view that settles while the demo shows
// it, not by every line in between.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "demo_stages.h"
#include "e2e_process.h"
#include "e2e_x11.h"
#include "view_json.h"

namespace quorvel::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kStartCaption = "Quorvel for PartyPoker and EmpirePoker";
constexpr const char* kNotConnected = "Not connected to any poker table";
constexpr const char* kWaiting = "Waiting for new hand";
constexpr const char* kAttached = "memo: Connected to Table. GUT!";

// The calculator window's client size and the About dialog's, neither ever resized.
constexpr int kMainWidth = 680, kMainHeight = 116;
constexpr int kAboutWidth = 405, kAboutHeight = 366;
// The results grid at client (8, 24), cells 65 x 17; row 0 and column 0 are headings.
constexpr int kGridLeft = 8, kGridTop = 24, kCellWidth = 65, kCellHeight = 17;

QPoint BodyCell(int col, int row) {
    return {kGridLeft + kCellWidth * col + kCellWidth / 2, kGridTop + kCellHeight * row + 8};
}

long long Ms(Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

struct View {
    Clock::time_point time;
    QJsonObject json;
    std::string text;
    std::size_t index = 0; // line number in Quorvel's standard error
};

// A view in a few words, for messages.
std::string Brief(const View& v) {
    const QJsonArray grid = v.json.value(QLatin1String("grid")).toArray();
    const QJsonArray outs = grid.size() > 1 ? grid[1].toArray() : QJsonArray();
    std::string body;
    for (int c = 1; c < outs.size(); ++c) body += outs[c].toString().toStdString() + ",";
    return "hand=\"" + Str(v.json, "hand") + "\" info=\"" + Str(v.json, "info") + "\" caption=\"" +
           Str(v.json, "caption") + "\" heading=\"" +
           (grid.size() ? grid[0].toArray()[0].toString().toStdString() : "") + "\" outs=[" + body +
           "]";
}

class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        t0_ = Clock::now();
        char pattern[] = "/tmp/quorvel-e2e-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern)) << "cannot make a temporary folder";
        tmp_ = pattern;
        // The demo copies itself into an EmpirePoker folder under the runtime folder.
        runtime_ = tmp_ + "/run";
        ASSERT_EQ(mkdir(runtime_.c_str(), 0700), 0);
        xvfb_ = std::make_unique<Xvfb>();
        ASSERT_TRUE(xvfb_->Ready()) << "Xvfb did not start:\n" << ErrText(xvfb_->Server());
        x_ = std::make_unique<XTools>(xvfb_->Display());
    }

    void TearDown() override {
        // Under the sanitizer build the programs report their faults on stderr.
        for (const auto& p : procs_)
            for (const auto& l : p->Err().Lines())
                if (l.text.find("runtime error:") != std::string::npos ||
                    l.text.find("AddressSanitizer") != std::string::npos)
                    ADD_FAILURE() << p->Name() << ": " << l.text;
        const std::string timeline = Timeline();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string logPath;
        std::error_code ec;
        fs::create_directories(QUORVEL_E2E_LOG_DIR, ec);
        logPath = std::string(QUORVEL_E2E_LOG_DIR) + "/" + info->name() + ".log";
        std::ofstream(logPath) << Timeline(false);
        if (HasFailure()) {
            // The demo's stages and Quorvel's trace around the end, views in brief.
            std::istringstream lines(timeline);
            std::vector<std::string> all;
            for (std::string l; std::getline(lines, l);) all.push_back(l);
            const std::size_t from = all.size() > 150 ? all.size() - 150 : 0;
            std::string tail;
            for (std::size_t i = from; i < all.size(); ++i) tail += all[i] + "\n";
            ADD_FAILURE() << "Timeline (last " << all.size() - from << " of " << all.size()
                          << " lines; everything in " << logPath << "):\n"
                          << tail;
        }
        for (auto it = procs_.rbegin(); it != procs_.rend(); ++it) (*it)->Stop();
        procs_.clear();
        xvfb_.reset();
        if (!tmp_.empty()) fs::remove_all(tmp_, ec);
    }

    std::vector<std::string> Env(const std::vector<std::string>& extra) const {
        std::vector<std::string> add = {"DISPLAY=" + xvfb_->Display(), "QT_QPA_PLATFORM=xcb",
                                        "XDG_RUNTIME_DIR=" + runtime_, "LC_ALL=C.UTF-8",
                                        "LANG=C.UTF-8"};
        add.insert(add.end(), extra.begin(), extra.end());
        return ChildEnvironment({"XAUTHORITY", "WAYLAND_DISPLAY", "QUORVEL_TRACE",
                                 "QUORVEL_QUIT_AFTER_MS", "LC_NUMERIC", "LANGUAGE",
                                 "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER", "QT_SCALE_FACTOR",
                                 "QT_SCREEN_SCALE_FACTORS"},
                                add);
    }

    // Starts a demo table (our build's, or the program given) and waits until
    // its window is on screen.
    Process* StartDemo(const std::string& name, std::vector<std::string> args,
                       const std::string& program = QUORVEL_DEMO_TABLE) {
        args.insert(args.begin(), program);
        procs_.push_back(std::make_unique<Process>(name, args, Env({})));
        Process* demo = procs_.back().get();
        if (!demo->Started()) return nullptr;
        std::optional<Line> window;
        PollUntil(Clock::now() + 20s, [&] {
            window = Find(demo->Out(), "window: ", {});
            return window || demo->Out().Closed();
        });
        if (!window) return nullptr;
        windows_[demo] = ParseWindowId(window->text.substr(8));
        shownAt_[demo] = window->time;
        return windows_[demo] ? demo : nullptr;
    }

    // A demo table run from a copy in a client folder of the test's own, with
    // its deck; once the table is up (it has read its deck by then) the folder
    // loses the ace of clubs, the first picture Quorvel reads. The picture's
    // path goes to `missing`.
    Process* StartTableWithoutCardPictures(fs::path& missing) {
        const fs::path folder = fs::path(tmp_) / "client";
        const fs::path demo(QUORVEL_DEMO_TABLE);
        fs::create_directories(folder);
        fs::copy_file(demo, folder / "party-table");
        fs::copy(demo.parent_path() / "PartyPoker", folder / "PartyPoker",
                 fs::copy_options::recursive);
        Process* table = StartDemo("table without cards", {"--seed", "7", "--step-ms", "2000"},
                                   (folder / "party-table").string());
        missing = folder / "PartyPoker/Images/Ac.bmp";
        return table && fs::remove(missing) ? table : nullptr;
    }

    // After a failed card library the About dialog is Quorvel's last window:
    // OK on it ends the program, with status 1.
    void CloseAboutAndExpectTheEnd() {
        EXPECT_FALSE(quorvel_->Exited()) << "the program ended under the About dialog";
        ASSERT_TRUE(CloseAbout()) << "the About dialog did not close on OK";
        ASSERT_TRUE(quorvel_->WaitExit(5s)) << "the program lingers with no window";
        EXPECT_TRUE(WIFEXITED(quorvel_->ExitStatus()) && WEXITSTATUS(quorvel_->ExitStatus()) == 1)
            << "wait status " << quorvel_->ExitStatus();
    }

    // Starts quorvel-calc --follow with the extra arguments; its first line
    // (the start-up texts) comes at once.
    Process* StartFollow(const std::vector<std::string>& extra) {
        // One opponent, as the window counts by default: both show its equity.
        std::vector<std::string> argv = {QUORVEL_CALC, "--follow", "--opponents", "1"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        procs_.push_back(std::make_unique<Process>("follow", argv, Env({})));
        Process* follow = procs_.back().get();
        followStart_ = Clock::now();
        return follow->Started() ? follow : nullptr;
    }

    // The lines --follow printed so far, parsed.
    static std::vector<View> FollowLines(const Process& follow) {
        std::vector<View> lines;
        std::size_t index = 0;
        for (const auto& l : follow.Out().Lines())
            lines.push_back({l.time, ParseJson(l.text), l.text, index++});
        return lines;
    }

    // Starts Quorvel and waits for its window's first view.
    Process* StartQuorvel() {
        procs_.push_back(
            std::make_unique<Process>("quorvel", std::vector<std::string>{QUORVEL_EXE},
                                      Env({"QUORVEL_TRACE=1", "QUORVEL_QUIT_AFTER_MS=150000"})));
        quorvel_ = procs_.back().get();
        quorvelStart_ = Clock::now();
        if (!quorvel_->Started()) return nullptr;
        std::optional<Line> first;
        PollUntil(Clock::now() + 20s, [&] {
            first = Find(quorvel_->Err(), "view: ", {});
            return first || quorvel_->Err().Closed();
        });
        if (first) quorvelShown_ = first->time;
        return first ? quorvel_ : nullptr;
    }

    // The first line with this prefix at or after `after`.
    static std::optional<Line> Find(const LineLog& log, const std::string& prefix,
                                    std::optional<Clock::time_point> after) {
        for (const auto& l : log.Lines())
            if (l.text.rfind(prefix, 0) == 0 && (!after || l.time >= *after)) return l;
        return std::nullopt;
    }

    static std::optional<Line> WaitFor(const LineLog& log, const std::string& prefix,
                                       Clock::time_point after, Clock::time_point deadline) {
        std::optional<Line> line;
        PollUntil(deadline, [&] {
            line = Find(log, prefix, after);
            return line.has_value();
        });
        return line;
    }

    static std::vector<DemoStage> Stages(const Process& demo) {
        std::vector<DemoStage> stages;
        for (const auto& l : demo.Out().Lines())
            if (auto s = ParseStage(l)) stages.push_back(*s);
        return stages;
    }

    // Where a walk through the demo's stages has got to.
    struct StageWalk {
        std::size_t next = 0; // the stage to look at next
        int followedHand = -1;
    };

    // Waits for the demo's next stage that a reader attached at `from` follows:
    // a hand from its pockets on, and the pauses between hands (stages of the
    // hand under way at the attach are passed over). Nothing once the demo has
    // ended or the deadline has passed.
    static std::optional<DemoStage> NextFollowedStage(const Process& demo, StageWalk& walk,
                                                      Clock::time_point from,
                                                      Clock::time_point deadline) {
        while (Clock::now() < deadline) {
            const auto stages = Stages(demo);
            if (walk.next >= stages.size()) {
                if (demo.Out().Closed()) return std::nullopt;
                std::this_thread::sleep_for(10ms);
                continue;
            }
            const DemoStage s = stages[walk.next++];
            if (s.time < from) continue;
            if (s.stage == "pockets") walk.followedHand = s.hand;
            if (s.stage != "none" && s.hand != walk.followedHand) continue;
            return s;
        }
        return std::nullopt;
    }

    // Quorvel's views so far, each line parsed once; the reference holds until
    // the next call.
    const std::vector<View>& Views() const {
        const auto lines = quorvel_->Err().LinesFrom(viewsScanned_);
        for (const auto& l : lines) {
            if (l.text.rfind("view: ", 0) == 0) {
                const std::string json = l.text.substr(6);
                views_.push_back({l.time, ParseJson(json), json, viewsScanned_});
            }
            ++viewsScanned_;
        }
        return views_;
    }

    // The first view at or after `from` that shows e.
    std::optional<View> FirstShowing(const Expected& e, Clock::time_point from) const {
        for (const auto& v : Views())
            if (v.time >= from && Shows(v.json, e)) return v;
        return std::nullopt;
    }

    // The view in force before line `index` of Quorvel's standard error.
    std::optional<View> ViewBeforeLine(std::size_t index) const {
        std::optional<View> last;
        for (const auto& v : Views())
            if (v.index < index) last = v;
        return last;
    }

    // The view in force at time t: the last one written before it.
    std::optional<View> ViewAt(Clock::time_point t) const {
        std::optional<View> last;
        for (const auto& v : Views())
            if (v.time < t) last = v;
        return last;
    }

    std::string ViewsBetween(Clock::time_point from, Clock::time_point to) const {
        std::string text;
        for (const auto& v : Views())
            if (v.time >= from && v.time <= to)
                text += "  +" + std::to_string(Ms(v.time - t0_)) + " ms " + Brief(v) + "\n";
        return text.empty() ? "  (no view lines)\n" : text;
    }

    // True when some view before t had the grid filled for a flop, turn or river.
    bool CalculatedBefore(Clock::time_point t) const {
        for (const auto& v : Views())
            if (v.time < t && !Str(v.json, "position").empty()) return true;
        return false;
    }

    // quorvel-calc's view of these cards, cached.
    const QJsonObject& Calc(const std::vector<std::string>& cards, bool turnOnly) {
        const std::string key = (turnOnly ? "t " : "r ") + Join(cards);
        auto it = calcCache_.find(key);
        if (it != calcCache_.end()) return it->second;
        std::vector<std::string> argv = {QUORVEL_CALC, "--json", "--opponents", "1"};
        if (turnOnly) argv.insert(argv.begin() + 1, "--turn");
        argv.insert(argv.end(), cards.begin(), cards.end());
        const auto r = RunCommand(argv, Env({}));
        EXPECT_EQ(r.exitCode, 0) << "quorvel-calc " << Join(cards) << ":\n" << r.err;
        return calcCache_[key] = ParseJson(r.out);
    }

    // A stage-0 view: status text, start-up caption, empty made hand and body.
    Expected NoHand(const std::string& info) {
        QJsonObject v = Calc({"Ah", "Kd"}, false);
        v.insert(QStringLiteral("hand"), QString());
        v.insert(QStringLiteral("info"), QString::fromStdString(info));
        v.insert(QStringLiteral("caption"), QString::fromLatin1(kStartCaption));
        v.remove(QStringLiteral("equity")); // no hand, no figure
        return {v, false, "no hand (\"" + info + "\")"};
    }

    // What Quorvel should show for a stage of the demo it follows.
    Expected ExpectFor(const DemoStage& s, bool strict) {
        if (s.stage == "none") {
            Expected e = NoHand(kWaiting);
            e.what = "the pause after hand " + std::to_string(s.hand);
            return e;
        }
        return {Calc(s.cards, false), strict,
                s.stage + " of hand " + std::to_string(s.hand) + ": " + Join(s.cards)};
    }

    // The view in force once the pass that wrote line `index` of Quorvel's
    // standard error had ended: its last line is the view written after its
    // "show game info" (or none when nothing changed).
    std::optional<View> ViewAfterPass(std::size_t index) const {
        const auto lines = quorvel_->Err().Lines();
        std::size_t i = index;
        while (i < lines.size() && lines[i].text != "log: show game info") ++i;
        if (i >= lines.size()) return std::nullopt;
        for (++i; i < lines.size(); ++i)
            if (lines[i].text.rfind("view: ", 0) != 0) break;
        std::optional<View> last;
        for (const auto& v : Views())
            if (v.index < i) last = v;
        return last;
    }

    // True when the pass that wrote view v read the table while the demo
    // repainted it: the demo reported a new picture between the pass's first
    // reading ("We play at position", before the pockets are captured) and
    // the view (after the board was read).
    bool FromTornPass(const View& v, const Process& demo) const {
        const auto lines = quorvel_->Err().Lines();
        std::optional<Clock::time_point> start;
        for (std::size_t i = 0; i < v.index && i < lines.size(); ++i)
            if (lines[i].text.rfind("log: We play at position", 0) == 0) start = lines[i].time;
        if (!start || v.time - *start > 500ms) return false;
        for (const auto& s : Stages(demo))
            if (s.time >= *start && s.time <= v.time + 20ms) return true;
        return false;
    }

    // Everything every child wrote, in order of arrival; views in brief unless full.
    std::string Timeline(bool brief = true) const {
        struct Entry {
            Clock::time_point time;
            std::string text;
        };
        std::vector<Entry> entries;
        for (const auto& p : procs_) {
            for (const auto* log : {&p->Out(), &p->Err()}) {
                for (const auto& l : log->Lines()) {
                    std::string text = l.text;
                    if (brief && text.rfind("view: ", 0) == 0) {
                        View v{l.time, ParseJson(text.substr(6)), text.substr(6), 0};
                        text = "view: " + Brief(v);
                    }
                    entries.push_back({l.time, p->Name() + ": " + text});
                }
            }
        }
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.time < b.time; });
        std::string out;
        for (const auto& e : entries)
            out += "+" + std::to_string(Ms(e.time - t0_)) + " ms  " + e.text + "\n";
        return out;
    }

    static std::string ErrText(Process* p) {
        std::string text;
        if (p)
            for (const auto& l : p->Err().Lines()) text += l.text + "\n";
        return text;
    }

    // Closes Quorvel's About dialog with its OK button, as a user does.
    bool CloseAbout() const {
        std::optional<WindowId> about;
        PollUntil(Clock::now() + 10s, [&] {
            return (about = x_->WindowOfSize(quorvel_->Pid(), kAboutWidth, kAboutHeight))
                .has_value();
        });
        if (!about || !x_->Click(*about, 128 + 32, 328 + 12)) return false;
        return PollUntil(Clock::now() + 3s, [&] {
            const auto i = x_->Info(*about);
            return !i || !i->viewable;
        });
    }

    // Closes the message box Quorvel shows (a window of its own that is neither
    // the main window nor the About dialog) with its OK button, as a user does.
    bool CloseMessageBox(Clock::time_point deadline) const {
        std::optional<WindowId> box;
        std::optional<WindowInfo> info;
        PollUntil(deadline, [&] {
            for (WindowId w : x_->WindowsOf(quorvel_->Pid())) {
                const auto i = x_->Info(w);
                if (!i || !i->viewable || i->width <= 100) continue;
                if ((i->width == kMainWidth && i->height == kMainHeight) ||
                    (i->width == kAboutWidth && i->height == kAboutHeight))
                    continue;
                box = w;
                info = i;
            }
            return box.has_value();
        });
        // Its one button, OK, sits in the bottom right corner.
        if (!box || !x_->Click(*box, info->width - 52, info->height - 24)) return false;
        return PollUntil(Clock::now() + 3s, [&] {
            const auto i = x_->Info(*box);
            return !i || !i->viewable;
        });
    }

    // The caption the X server holds for the window, both properties alike.
    std::optional<std::string> XCaption(WindowId w) const {
        const auto names = x_->Caption(w);
        if (!names.netWmName || names.netWmName != names.wmName) return std::nullopt;
        return names.netWmName;
    }

    Clock::time_point t0_, quorvelStart_, quorvelShown_, followStart_;
    std::string tmp_, runtime_;
    std::unique_ptr<Xvfb> xvfb_;
    std::unique_ptr<XTools> x_;
    std::vector<std::unique_ptr<Process>> procs_;
    Process* quorvel_ = nullptr;
    std::map<const Process*, WindowId> windows_;
    std::map<const Process*, Clock::time_point> shownAt_;
    std::map<std::string, QJsonObject> calcCache_;
    mutable std::vector<View> views_;
    mutable std::size_t viewsScanned_ = 0;
};

// A table already open at start-up: Quorvel attaches on its first attempt,
// while the About dialog is still up, arranges both windows, then shows every
// stage of the hands it sees from the start as quorvel-calc does; a click on
// the grid at the flop switches to the one-card table and back.
TEST_F(EndToEnd, FollowsFixedSeedHandsStageByStage) {
    Process* demo = StartDemo("demo", {"--seed", "4711", "--step-ms", "2000", "--hands", "3"});
    ASSERT_TRUE(demo) << "the demo table did not show its window:\n" << Timeline();
    const WindowId table = windows_[demo];
    const auto tableBefore = x_->Info(table);
    ASSERT_TRUE(tableBefore);

    Process* q = StartQuorvel();
    ASSERT_TRUE(q) << "Quorvel did not start:\n" << ErrText(q);
    const auto attach = WaitFor(q->Err(), kAttached, quorvelStart_, quorvelStart_ + 10s);
    ASSERT_TRUE(attach) << "Quorvel did not attach to the table within 10 s";
    // The first attempt comes 3 s after the window is made; the next one would be at 6 s.
    EXPECT_LE(attach->time - quorvelShown_, 4500ms)
        << "attached " << Ms(attach->time - quorvelShown_) << " ms after the window was made";

    const auto main = x_->WindowOfSize(q->Pid(), kMainWidth, kMainHeight);
    const auto about = x_->WindowOfSize(q->Pid(), kAboutWidth, kAboutHeight);
    ASSERT_TRUE(main && about) << "Quorvel's window or About dialog not found on the display";

    // The table at the top-left corner, the calculator 1 px below it, neither resized.
    std::optional<WindowInfo> t, m;
    const bool arranged = PollUntil(attach->time + 2s, [&] {
        t = x_->Info(table);
        m = x_->Info(*main);
        return t && m && t->x == 4 && t->y == 0 && m->x == 4 && m->y == t->height + 1;
    });
    ASSERT_TRUE(t && m);
    EXPECT_TRUE(arranged) << "table at (" << t->x << "," << t->y << ") " << t->width << "x"
                          << t->height << ", Quorvel at (" << m->x << "," << m->y << ")";
    EXPECT_EQ(t->width, tableBefore->width);
    EXPECT_EQ(t->height, tableBefore->height);
    EXPECT_EQ(m->width, kMainWidth);
    EXPECT_EQ(m->height, kMainHeight);
    // All of that happened behind the About dialog, which is still up.
    const auto dialog = x_->Info(*about);
    EXPECT_TRUE(dialog && dialog->viewable) << "the About dialog closed by itself";

    // OK closes it, so that the grid takes clicks and the table is all in view.
    ASSERT_TRUE(CloseAbout()) << "the About dialog did not close on OK";

    struct Checked {
        DemoStage stage;
        Expected expected;
    };
    std::vector<Checked> checked;
    bool toggled = false;
    int captionChecks = 0;
    StageWalk walk;
    // When the stage after the one being judged began, once it has.
    auto nextBegan = [&]() -> std::optional<Clock::time_point> {
        const auto stages = Stages(*demo);
        if (stages.size() > walk.next) return stages[walk.next].time;
        return demo->Out().ClosedAt();
    };

    const auto giveUp = Clock::now() + 60s;
    while (const auto stage = NextFollowedStage(*demo, walk, attach->time, giveUp)) {
        const DemoStage s = *stage;
        const Expected e = ExpectFor(s, s.stage != "pockets" || !CalculatedBefore(s.time));
        std::optional<View> seen;
        PollUntil(s.time + 3s, [&] {
            seen = FirstShowing(e, s.time - 100ms);
            const auto n = nextBegan();
            return seen || (n && Clock::now() > *n + 300ms);
        });
        EXPECT_TRUE(seen) << "Quorvel never showed the " << e.what << "\nexpected "
                          << QJsonDocument(e.view).toJson(QJsonDocument::Compact).toStdString()
                          << (e.strict ? "" : " (made hand, status, caption and grid body)")
                          << "\nviews while the demo showed it:\n"
                          << ViewsBetween(s.time - 100ms, nextBegan().value_or(Clock::now()));
        checked.push_back({s, e});
        if (!seen) continue;

        // The caption as the X server holds it, while the stage is still on.
        const std::string caption = Str(e.view, "caption");
        std::optional<std::string> x;
        const bool captioned = PollUntil(s.time + 3s, [&] {
            x = XCaption(*main);
            return x == caption || nextBegan().has_value();
        });
        if (x == caption) {
            ++captionChecks;
        } else if (!captioned || *nextBegan() - seen->time > 300ms) {
            ADD_FAILURE() << "X caption \"" << x.value_or("(unset or the two names differ)")
                          << "\" during the " << e.what << ", expected \"" << caption << "\"";
        }

        // The chance selector at the flop: two cards to come, then one, then back.
        if (s.stage == "flop" && !toggled && !nextBegan()) {
            toggled = true;
            Expected turn{Calc(s.cards, true), true, "one-card table at the flop"};
            const auto click1 = Clock::now();
            ASSERT_TRUE(x_->Click(*main, BodyCell(2, 2).x(), BodyCell(2, 2).y()));
            std::optional<View> v1;
            EXPECT_TRUE(PollUntil(click1 + 1500ms,
                                  [&] { return (v1 = FirstShowing(turn, click1)).has_value(); }))
                << "a click on the grid at the flop did not show the one-card table\nexpected "
                << QJsonDocument(turn.view).toJson(QJsonDocument::Compact).toStdString()
                << "\nviews since the click:\n"
                << ViewsBetween(click1, Clock::now());
            // Another cell, so that the second click is not taken for a double click.
            const auto click2 = Clock::now();
            ASSERT_TRUE(x_->Click(*main, BodyCell(6, 3).x(), BodyCell(6, 3).y()));
            std::optional<View> v2;
            EXPECT_TRUE(PollUntil(click2 + 1500ms,
                                  [&] { return (v2 = FirstShowing(e, click2)).has_value(); }))
                << "a second click did not bring back the two-card table\nviews since:\n"
                << ViewsBetween(click2, Clock::now());
            EXPECT_FALSE(nextBegan() && v2 && *nextBegan() < v2->time)
                << "the turn came before the selector was back; step too short for this machine";
        }
    }
    EXPECT_TRUE(demo->Out().Closed()) << "the demo table did not finish its hands in time";

    // The view that settled while the demo showed each stage is that stage's.
    std::map<std::string, int> perStage;
    const auto stages = Stages(*demo);
    for (const auto& c : checked) {
        std::optional<Clock::time_point> end = demo->Out().ClosedAt();
        for (const auto& s : stages)
            if (s.time > c.stage.time) {
                end = s.time;
                break;
            }
        if (!end) continue;
        const auto settled = ViewAt(*end - 150ms);
        ASSERT_TRUE(settled);
        EXPECT_TRUE(Shows(settled->json, c.expected))
            << "just before the demo moved on from the " << c.expected.what
            << ", Quorvel showed\n  " << settled->text << "\nexpected\n  "
            << QJsonDocument(c.expected.view).toJson(QJsonDocument::Compact).toStdString();
        ++perStage[c.stage.stage];
    }
    // Hands 2 and 3 from their pockets, each pause after hands 1 to 3.
    for (const char* stage : {"pockets", "flop", "turn", "river"})
        EXPECT_GE(perStage[stage], 2) << stage << " stages checked";
    EXPECT_GE(perStage["none"], 3);
    EXPECT_TRUE(toggled) << "no flop was followed, so the selector was not tried";
    EXPECT_GE(captionChecks, 8) << "too few stages had their X caption checked";

    // The demo has quit after its last hand: its window is gone.
    const auto gone = demo->Out().ClosedAt();
    ASSERT_TRUE(gone);
    std::optional<View> lost;
    PollUntil(*gone + 3s, [&] {
        return (lost = FirstShowing(NoHand(kNotConnected), *gone - 100ms)).has_value();
    });
    EXPECT_TRUE(lost) << "the closed table was not noticed\n" << ViewsBetween(*gone, Clock::now());
}

// The About dialog is left open. Centred on the screen, it would cover seats 4
// and 5 of the table at its arranged place: when Quorvel attaches, the dialog
// moves off the table, below the calculator, and the player's cards at the
// fifth seat are read while it stays up; every stage settles on what
// quorvel-calc shows.
TEST_F(EndToEnd, AboutDialogLeftOpenMovesOffTheTableAndTheFifthSeatIsRead) {
    Process* demo =
        StartDemo("demo", {"--seat", "5", "--seed", "4711", "--step-ms", "2000", "--hands", "3"});
    ASSERT_TRUE(demo) << "the demo table did not show its window:\n" << Timeline();
    const WindowId table = windows_[demo];
    Process* q = StartQuorvel();
    ASSERT_TRUE(q) << "Quorvel did not start:\n" << ErrText(q);
    const auto attach = WaitFor(q->Err(), kAttached, quorvelStart_, quorvelStart_ + 10s);
    ASSERT_TRUE(attach) << "Quorvel did not attach to the table within 10 s";
    const auto main = x_->WindowOfSize(q->Pid(), kMainWidth, kMainHeight);
    const auto about = x_->WindowOfSize(q->Pid(), kAboutWidth, kAboutHeight);
    ASSERT_TRUE(main && about) << "Quorvel's window or About dialog not found on the display";

    std::optional<WindowInfo> t, m, a;
    const bool placed = PollUntil(attach->time + 2s, [&] {
        t = x_->Info(table);
        m = x_->Info(*main);
        a = x_->Info(*about);
        return t && m && a && t->x == 4 && t->y == 0 && a->x == m->x &&
               a->y == m->y + m->height + 1;
    });
    ASSERT_TRUE(t && m && a);
    EXPECT_TRUE(placed) << "table at (" << t->x << "," << t->y << ") " << t->width << "x"
                        << t->height << ", calculator at (" << m->x << "," << m->y
                        << "), About dialog at (" << a->x << "," << a->y << ")";
    EXPECT_TRUE(a->viewable);

    ASSERT_TRUE(demo->WaitExit(60s)) << "the demo table did not finish its hands";
    std::map<std::string, int> judged;
    StageWalk walk;
    const auto stages = Stages(*demo);
    while (const auto s = NextFollowedStage(*demo, walk, attach->time, Clock::now() + 5s)) {
        const auto end = walk.next < stages.size() ? std::optional(stages[walk.next].time)
                                                   : demo->Out().ClosedAt();
        if (!end) continue;
        EXPECT_TRUE(s->stage == "none" || s->text.find("seat: 5 ") != std::string::npos) << s->text;
        const Expected e = ExpectFor(*s, s->stage != "pockets" || !CalculatedBefore(s->time));
        const auto settled = ViewAt(*end - 150ms);
        EXPECT_TRUE(settled && Shows(settled->json, e))
            << "just before the demo moved on from the " << e.what << ", Quorvel showed\n  "
            << (settled ? settled->text : "(no view)") << "\nexpected\n  "
            << QJsonDocument(e.view).toJson(QJsonDocument::Compact).toStdString();
        ++judged[s->stage];
    }
    for (const char* stage : {"pockets", "flop", "turn", "river"})
        EXPECT_GE(judged[stage], 2) << stage << " stages judged";

    const auto still = x_->Info(*about);
    EXPECT_TRUE(still && still->viewable) << "the About dialog was closed";
    EXPECT_TRUE(still && still->x == a->x && still->y == a->y) << "the dialog moved again";
}

// The table dies mid-hand: within about a second Quorvel says it is not
// connected; it keeps looking and attaches to the next table, an EmpirePoker
// one, whose images it reads from that client's own folder.
TEST_F(EndToEnd, LostTableMidHandThenAnEmpirePokerTableIsFound) {
    Process* party = StartDemo("party table", {"--seed", "99", "--step-ms", "2000"});
    ASSERT_TRUE(party) << "the demo table did not show its window:\n" << Timeline();
    Process* q = StartQuorvel();
    ASSERT_TRUE(q);
    ASSERT_TRUE(CloseAbout()) << "the About dialog did not close on OK";
    const auto attach1 = WaitFor(q->Err(), kAttached, quorvelStart_, quorvelStart_ + 10s);
    ASSERT_TRUE(attach1) << "Quorvel did not attach to the first table";

    // Wait until the demo shows a flop or turn and Quorvel shows it too.
    std::optional<DemoStage> midHand;
    PollUntil(attach1->time + 20s, [&] {
        const auto stages = Stages(*party);
        if (stages.empty()) return false;
        const DemoStage& last = stages.back();
        if (last.stage != "flop" && last.stage != "turn") return false;
        const auto v = ViewAt(Clock::now() + 1s);
        if (!v || v->time < last.time || Str(v->json, "caption") != CaptionOf(last.cards))
            return false;
        midHand = last;
        return true;
    });
    ASSERT_TRUE(midHand) << "Quorvel did not follow a hand of the first table";

    const auto killed = Clock::now();
    party->Signal(SIGKILL);
    std::optional<View> lost;
    PollUntil(killed + 4s,
              [&] { return (lost = FirstShowing(NoHand(kNotConnected), killed)).has_value(); });
    ASSERT_TRUE(lost) << "no \"" << kNotConnected << "\" after the table was killed during the "
                      << midHand->stage << "\n"
                      << ViewsBetween(killed, Clock::now());
    // A pass a second notices it.
    EXPECT_LE(lost->time - killed, 2s) << "noticed " << Ms(lost->time - killed) << " ms later";
    EXPECT_TRUE(Find(q->Err(), "memo: Disconnected.", killed));

    Process* empire =
        StartDemo("empire table", {"--client", "empire", "--seed", "2024", "--step-ms", "2000"});
    ASSERT_TRUE(empire) << "the EmpirePoker demo table did not show its window";
    const auto shown = shownAt_[empire];
    const auto attach2 = WaitFor(q->Err(), kAttached, lost->time, shown + 6s);
    ASSERT_TRUE(attach2) << "the new table was not found within 6 s";
    // The connect timer looks every 3000 ms.
    EXPECT_LE(attach2->time - shown, 4s)
        << "found " << Ms(attach2->time - shown) << " ms after it appeared";

    // Between the two tables: no reading, and the status stays.
    for (const auto& l : q->Err().Lines()) {
        if (l.time <= lost->time || l.time >= attach2->time) continue;
        EXPECT_EQ(l.text.rfind("log: We play", 0), std::string::npos)
            << "a pass ran while no table was attached: " << l.text;
    }
    for (const auto& v : Views()) {
        if (v.time > lost->time && v.time < attach2->time) {
            EXPECT_EQ(Str(v.json, "info"), kNotConnected) << Brief(v);
        }
    }

    // The memo names the client folder: the one the EmpirePoker table runs from.
    std::string folder;
    PollUntil(attach2->time + 2s, [&] {
        const auto lines = q->Err().Lines();
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].time >= attach2->time && lines[i].text.rfind("memo: TN: ", 0) == 0) {
                folder = lines[i + 1].text;
                return true;
            }
        return false;
    });
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/" + std::to_string(empire->Pid()) + "/exe", ec);
    ASSERT_FALSE(ec) << "cannot read the EmpirePoker table's executable path";
    EXPECT_EQ(folder, "memo: " + exe.parent_path().string() + "/");
    EXPECT_NE(folder.find("EmpirePoker"), std::string::npos) << folder;

    // Read with that folder's images: a hand of the new table as quorvel-calc
    // shows it (the heading row still holds what the first table's hand left).
    std::string matched;
    PollUntil(attach2->time + 12s, [&] {
        const auto stages = Stages(*empire);
        for (std::size_t i = 0; i < stages.size(); ++i) {
            const DemoStage& s = stages[i];
            if (s.stage == "none" || s.stage == "river") continue;
            const auto until = i + 1 < stages.size() ? stages[i + 1].time : Clock::now();
            const Expected e = ExpectFor(s, false);
            for (const auto& v : Views())
                if (v.time >= attach2->time && v.time >= s.time - 100ms &&
                    v.time <= until + 200ms && Shows(v.json, e)) {
                    matched = e.what;
                    return true;
                }
        }
        return false;
    });
    EXPECT_FALSE(matched.empty()) << "no stage of the EmpirePoker table was shown right\n"
                                  << ViewsBetween(attach2->time, Clock::now());

    // Every hand shown since is one the new table dealt.
    std::vector<std::string> captions = {kStartCaption};
    for (const auto& s : Stages(*empire)) captions.push_back(CaptionOf(s.cards));
    for (const auto& v : Views()) {
        if (v.time > attach2->time) {
            EXPECT_NE(std::find(captions.begin(), captions.end(), Str(v.json, "caption")),
                      captions.end())
                << "a caption the EmpirePoker table never dealt: " << Brief(v);
        }
    }
}

// The first hand shows up complete, at the river: Quorvel does not pick it
// up and keeps waiting, then follows the next hand from its pockets.
TEST_F(EndToEnd, HandFirstSeenAtTheRiverIsNotPickedUp) {
    Process* q = StartQuorvel();
    ASSERT_TRUE(q);
    // Started right after Quorvel, so that the first attempt (3 s) finds the
    // table before its river (2.5 s after its window) has gone.
    Process* demo = StartDemo(
        "demo", {"--start-at-river", "--seed", "31", "--step-ms", "2500", "--hands", "2"});
    ASSERT_TRUE(demo) << "the demo table did not show its window";
    ASSERT_TRUE(CloseAbout()) << "the About dialog did not close on OK";
    const auto attach = WaitFor(q->Err(), kAttached, quorvelStart_, quorvelStart_ + 10s);
    ASSERT_TRUE(attach) << "Quorvel did not attach";
    const auto main = x_->WindowOfSize(q->Pid(), kMainWidth, kMainHeight);
    ASSERT_TRUE(main);

    // A pass sees the river hand: the caption the X server holds stays the start-up one.
    const auto firstRiverPass =
        WaitFor(q->Err(), "log: river, pa nismo in", attach->time, attach->time + 6s);
    ASSERT_TRUE(firstRiverPass) << "no pass saw the river hand (attached "
                                << Ms(attach->time - shownAt_[demo])
                                << " ms after the table appeared)";
    EXPECT_EQ(XCaption(*main), std::optional<std::string>(kStartCaption));

    std::optional<DemoStage> river, pockets;
    PollUntil(Clock::now() + 12s, [&] {
        for (const auto& s : Stages(*demo)) {
            if (s.hand == 1 && s.stage == "river") river = s;
            if (s.hand == 2 && s.stage == "pockets") pockets = s;
        }
        return pockets.has_value();
    });
    ASSERT_TRUE(river && pockets) << "the demo table did not deal its second hand";
    for (const auto& s : Stages(*demo)) {
        if (s.hand == 1 && s.stage != "none") {
            EXPECT_EQ(s.stage, "river") << "the first hand was not dealt at the river";
        }
    }

    // After every pass that saw it: still waiting, nothing of the hand shown.
    const auto lines = q->Err().Lines();
    int riverPasses = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].text != "log: river, pa nismo in") continue;
        ++riverPasses;
        const auto after = ViewAfterPass(i);
        ASSERT_TRUE(after);
        EXPECT_TRUE(Shows(after->json, NoHand(kWaiting)))
            << "after a pass at the river Quorvel showed " << Brief(*after);
    }
    EXPECT_GE(riverPasses, 1);
    for (const auto& l : lines)
        EXPECT_EQ(l.text.rfind("log: update hand name, poz: 5", 0), std::string::npos)
            << "the river hand was taken up";
    // Until the next hand, every pass left the window waiting. A pass that read
    // the pockets just before the table cleared them and the board strips
    // during or after it (25 ms of pauses lie between them) saw fresh pockets
    // with fewer board cards; Quorvel must drop such a pass, not show it.
    int torn = 0, passes = 0;
    std::optional<Clock::time_point> lastSeat;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (l.time <= attach->time || l.time >= pockets->time) continue;
        if (l.text.rfind("log: We play at position", 0) == 0) {
            lastSeat = l.time;
        } else if (l.text != "log: update hand name, poz: 0" ||
                   (lastSeat && l.time - *lastSeat < 500ms)) {
            continue;
        }
        // A pass starts here: what the one before it left on screen.
        if (passes++ == 0) continue;
        const auto left = ViewBeforeLine(i);
        ASSERT_TRUE(left);
        if (Shows(left->json, NoHand(kWaiting))) continue;
        if (FromTornPass(*left, *demo)) {
            ++torn;
            continue;
        }
        ADD_FAILURE() << "before the next hand, a pass left " << Brief(*left);
    }
    EXPECT_GE(passes, 3);
    EXPECT_EQ(torn, 0) << "passes that read the table while it cleared the hand were shown";
    const auto before = ViewAt(pockets->time - 150ms);
    ASSERT_TRUE(before);
    EXPECT_TRUE(Shows(before->json, NoHand(kWaiting))) << Brief(*before);

    // The next hand is followed from its pockets, exactly as quorvel-calc shows
    // it unless a torn pass had filled the grid's headings.
    const Expected e = ExpectFor(*pockets, !CalculatedBefore(pockets->time));
    std::optional<View> seen;
    PollUntil(pockets->time + 3s,
              [&] { return (seen = FirstShowing(e, pockets->time - 100ms)).has_value(); });
    EXPECT_TRUE(seen) << "the hand after the river one was not followed\nexpected "
                      << QJsonDocument(e.view).toJson(QJsonDocument::Compact).toStdString() << "\n"
                      << ViewsBetween(pockets->time, Clock::now());
}

// Stage numbers as the window keeps them, by the demo's names for them.
int StageNumber(const std::string& stage) {
    if (stage == "pockets") return 2;
    if (stage == "flop") return 3;
    if (stage == "turn") return 4;
    if (stage == "river") return 5;
    return 0;
}

// A table whose client folder lacks a card picture, there when Quorvel starts:
// it attaches while the About dialog is up, says so in a message box, and once
// that box and the About dialog are both closed the program ends.
TEST_F(EndToEnd, MissingCardPicturesWhileTheAboutDialogIsUpEndTheProgramOnceBothAreClosed) {
    fs::path missing;
    ASSERT_TRUE(StartTableWithoutCardPictures(missing)) << "no table:\n" << Timeline();

    Process* q = StartQuorvel();
    ASSERT_TRUE(q) << "Quorvel did not start:\n" << ErrText(q);
    const auto attach = WaitFor(q->Err(), kAttached, quorvelStart_, quorvelStart_ + 10s);
    ASSERT_TRUE(attach) << "Quorvel did not attach to the table within 10 s";
    const auto main = x_->WindowOfSize(q->Pid(), kMainWidth, kMainHeight);
    const auto about = x_->WindowOfSize(q->Pid(), kAboutWidth, kAboutHeight);
    ASSERT_TRUE(main && about);

    ASSERT_TRUE(CloseMessageBox(attach->time + 5s)) << "no message box came up";

    // OK on the message closes the main window; the About dialog stays up and
    // the program waits for it.
    EXPECT_TRUE(PollUntil(Clock::now() + 3s, [&] {
        const auto i = x_->Info(*main);
        return !i || !i->viewable;
    })) << "the main window stayed after the message";
    const auto dialog = x_->Info(*about);
    EXPECT_TRUE(dialog && dialog->viewable) << "the About dialog went with the main window";
    CloseAboutAndExpectTheEnd();
}

// The same with the About dialog opened again from its link, long after
// start-up: closing it then ends the program too.
TEST_F(EndToEnd, MissingCardPicturesWhileTheAboutDialogIsOpenedAgainEndTheProgramWithIt) {
    Process* q = StartQuorvel();
    ASSERT_TRUE(q) << "Quorvel did not start:\n" << ErrText(q);
    ASSERT_TRUE(CloseAbout()) << "the About dialog did not close on OK";
    const auto main = x_->WindowOfSize(q->Pid(), kMainWidth, kMainHeight);
    ASSERT_TRUE(main);
    // The "About" link at (40, 101).
    ASSERT_TRUE(x_->Click(*main, 50, 107));
    ASSERT_TRUE(PollUntil(Clock::now() + 3s, [&] {
        return x_->WindowOfSize(q->Pid(), kAboutWidth, kAboutHeight).has_value();
    })) << "the About link did not open the dialog";

    fs::path missing;
    const auto opened = Clock::now();
    ASSERT_TRUE(StartTableWithoutCardPictures(missing)) << "no table:\n" << Timeline();
    const auto attach = WaitFor(q->Err(), kAttached, opened, opened + 8s);
    ASSERT_TRUE(attach) << "Quorvel did not attach to the table";
    ASSERT_TRUE(CloseMessageBox(attach->time + 5s)) << "no message box came up";
    CloseAboutAndExpectTheEnd();
}

// quorvel-calc --follow runs the window's loop without the window: it attaches
// within a connect period, prints a line for each state the window settles in,
// each stage as quorvel-calc shows those cards with the stage added, notices the
// table going away, and ends on Ctrl-C with status 0.
TEST_F(EndToEnd, FollowPrintsEachStageAsTheWindowShowsIt) {
    Process* demo = StartDemo("demo", {"--seed", "4711", "--step-ms", "2000", "--hands", "2"});
    ASSERT_TRUE(demo) << "the demo table did not show its window:\n" << Timeline();
    Process* f = StartFollow({});
    ASSERT_TRUE(f);
    std::optional<Line> first;
    PollUntil(Clock::now() + 5s, [&] {
        first = Find(f->Out(), "{", {});
        return first.has_value();
    });
    ASSERT_TRUE(first) << "--follow printed nothing:\n" << ErrText(f);
    const QJsonObject start = ParseJson(first->text);
    EXPECT_EQ(Str(start, "info"), kNotConnected);
    EXPECT_EQ(start.value(QLatin1String("stage")).toInt(-1), 0);
    EXPECT_LT(start.value(QLatin1String("time")).toDouble(), 1.0);

    // Every stage of the hands dealt from 4.5 s on (the attach comes at 3 s, the
    // first pass a second later), from their pockets.
    int checked = 0;
    StageWalk walk;
    const auto giveUp = Clock::now() + 60s;
    while (const auto stage = NextFollowedStage(*demo, walk, followStart_ + 4500ms, giveUp)) {
        const DemoStage s = *stage;
        const Expected e = ExpectFor(s, false);
        std::optional<View> seen;
        PollUntil(s.time + 3s, [&] {
            for (const View& v : FollowLines(*f))
                if (v.time >= s.time - 100ms && Shows(v.json, e) &&
                    v.json.value(QLatin1String("stage")).toInt(-1) == StageNumber(s.stage)) {
                    seen = v;
                    return true;
                }
            return false;
        });
        EXPECT_TRUE(seen) << "--follow never showed the " << e.what << "\nlines:\n" << Timeline();
        ++checked;
    }
    // The second hand and the pauses around it.
    EXPECT_GE(checked, 6) << "too few stages were dealt after the attach";

    // The table has gone with its last hand: not connected, within a pass.
    const auto gone = demo->Out().ClosedAt();
    ASSERT_TRUE(gone);
    std::optional<View> lost;
    PollUntil(*gone + 3s, [&] {
        for (const View& v : FollowLines(*f))
            if (v.time >= *gone - 100ms && Shows(v.json, NoHand(kNotConnected))) lost = v;
        return lost.has_value();
    });
    EXPECT_TRUE(lost) << "the closed table was not noticed";

    // Each line differs from the one before it, and its time is the time it came.
    const auto lines = FollowLines(*f);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        QJsonObject a = lines[i - 1].json, b = lines[i].json;
        a.remove(QLatin1String("time"));
        b.remove(QLatin1String("time"));
        EXPECT_NE(a, b) << "line " << i << " repeats the one before it";
        const double stamped = lines[i].json.value(QLatin1String("time")).toDouble();
        const double arrived = std::chrono::duration<double>(lines[i].time - followStart_).count();
        EXPECT_NEAR(stamped, arrived, 0.3) << lines[i].text;
    }

    f->Signal(SIGINT);
    ASSERT_TRUE(f->WaitExit(3s)) << "--follow did not end on Ctrl-C";
    EXPECT_TRUE(WIFEXITED(f->ExitStatus()) && WEXITSTATUS(f->ExitStatus()) == 0)
        << "wait status " << f->ExitStatus();
}

// --follow at a table without its card pictures: the window's message on
// standard error and status 1. With --follow-seconds it stops by itself.
TEST_F(EndToEnd, FollowAtATableWithoutItsCardPicturesFailsWithTheWindowsMessage) {
    fs::path missing;
    ASSERT_TRUE(StartTableWithoutCardPictures(missing)) << "no table:\n" << Timeline();

    // Over before the first connect attempt (3 s): the start-up line only.
    const auto shortRun =
        RunCommand({QUORVEL_CALC, "--follow", "--follow-seconds", "1.5"}, Env({}), 10s);
    EXPECT_EQ(shortRun.exitCode, 0) << shortRun.err;
    EXPECT_EQ(std::count(shortRun.out.begin(), shortRun.out.end(), '\n'), 1) << shortRun.out;
    EXPECT_EQ(Str(ParseJson(shortRun.out), "info"), kNotConnected);

    Process* f = StartFollow({});
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->WaitExit(10s)) << "--follow kept running without the card pictures";
    EXPECT_TRUE(WIFEXITED(f->ExitStatus()) && WEXITSTATUS(f->ExitStatus()) == 1)
        << "wait status " << f->ExitStatus();
    const auto err = f->Err().Lines();
    ASSERT_EQ(err.size(), 1u) << ErrText(f);
    EXPECT_EQ(err[0].text, "Sorry, but an error occured. Please email following to "
                           "support@quorvel.example  [Error: " +
                               missing.string() + ": file not found]");
    EXPECT_GE(err[0].time - followStart_, 2500ms) << "before the first connect attempt";
}

} // namespace
} // namespace quorvel::e2e
