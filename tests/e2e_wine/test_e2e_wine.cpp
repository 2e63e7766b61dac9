// The Windows programs end to end under Wine, each test on an X server of its
// own: quorvel.exe attaching to the Windows demo table, arranging the windows
// and following fixed-seed hands stage by stage, a table killed mid-hand and
// a new one found, a hand first seen at the river, and quorvel-calc.exe
// --follow.
//
// What should be shown comes from quorvel-calc.exe --json for the cards the
// demo table says it dealt: the Windows build's own figures, not the native
// ones. The runs are judged after the fact from stamped output lines, so the
// slow start of each Wine program (the calculator runs included) never falls
// into the time a stage is on the table. A stage is judged by the view that
// settled while the demo showed it: a pass a second, and one may fall on the
// demo's repaint.
//
// The cross build's CTest runs this with the programs and the Wine prefix in
// the environment (tests/e2e_wine/CMakeLists.txt).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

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
constexpr const char* kTableTitle = "Quorvel Demo Table - ";
// The About dialog has no frame; its OK button is at (128, 328), 65 x 25.
constexpr int kAboutOkX = 128 + 32, kAboutOkY = 328 + 12;

long long Ms(Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Windows programs end their lines in CR LF unless they set binary mode.
std::string Chomp(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    return text;
}

std::vector<Line> CleanLines(const LineLog& log) {
    auto lines = log.Lines();
    for (auto& l : lines) l.text = Chomp(l.text);
    return lines;
}

std::string Compact(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

struct View {
    Clock::time_point time;
    QJsonObject json;
    std::size_t index = 0; // line number in its stream
};

// Quorvel's "view: " lines, or --follow's JSON lines (prefix "").
std::vector<View> ViewsIn(const LineLog& log, const std::string& prefix) {
    std::vector<View> views;
    const auto lines = CleanLines(log);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].text.rfind(prefix + "{", 0) == 0)
            views.push_back({lines[i].time, ParseJson(lines[i].text.substr(prefix.size())), i});
    return views;
}

// The view in force at time t: the last one written before it.
std::optional<View> ViewAt(const std::vector<View>& views, Clock::time_point t) {
    std::optional<View> last;
    for (const auto& v : views)
        if (v.time < t) last = v;
    return last;
}

// The view each pass of Quorvel left once it ended, for the passes between
// from and to: a pass writes a view for each text it sets, and the last one,
// after its "show game info", is what stays on screen.
std::vector<View> ViewsAfterPasses(const LineLog& err, Clock::time_point from,
                                   Clock::time_point to) {
    const auto lines = CleanLines(err);
    const auto views = ViewsIn(err, "view: ");
    std::vector<View> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].text != "log: show game info" || lines[i].time < from || lines[i].time >= to)
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && lines[end].text.rfind("view: ", 0) == 0) ++end;
        std::optional<View> last;
        for (const auto& v : views)
            if (v.index < end) last = v;
        if (last) out.push_back(*last);
    }
    return out;
}

std::string Brief(const QJsonObject& v) {
    const QJsonArray grid = v.value(QLatin1String("grid")).toArray();
    std::string outs;
    if (grid.size() > 1)
        for (const auto& cell : grid[1].toArray()) outs += cell.toString().toStdString() + ",";
    return "hand=\"" + Str(v, "hand") + "\" info=\"" + Str(v, "info") + "\" caption=\"" +
           Str(v, "caption") + "\" outs=[" + outs + "]";
}

int StageNumber(const std::string& stage) {
    static const std::map<std::string, int> numbers = {
        {"pockets", 2}, {"flop", 3}, {"turn", 4}, {"river", 5}};
    const auto it = numbers.find(stage);
    return it == numbers.end() ? 0 : it->second;
}

class WineEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        t0_ = Clock::now();
        wineRun_ = Setting("QUORVEL_WINE_RUN");
        prefix_ = Setting("QUORVEL_WINE_PREFIX");
        quorvelExe_ = Setting("QUORVEL_WIN_QUORVEL");
        calcExe_ = Setting("QUORVEL_WIN_CALC");
        demoExe_ = Setting("QUORVEL_WIN_DEMO_TABLE");
        ASSERT_FALSE(wineRun_.empty() || prefix_.empty() || quorvelExe_.empty() ||
                     calcExe_.empty() || demoExe_.empty())
            << "run through the Windows build's CTest: it names wine-run.sh, the Wine prefix "
               "and the programs (QUORVEL_WINE_RUN, QUORVEL_WINE_PREFIX, QUORVEL_WIN_*)";
        xvfb_ = std::make_unique<Xvfb>();
        ASSERT_TRUE(xvfb_->Ready()) << "Xvfb did not start";
        x_ = std::make_unique<XTools>(xvfb_->Display());
        // The prefix (made once) and one wineserver for the whole test, so no
        // program starts while a server ends (cmake/wine-run.sh says why).
        const auto server = RunCommand({wineRun_, prefix_, "--server"}, Env({}), 180s);
        ASSERT_EQ(server.exitCode, 0) << "no wineserver for " << prefix_ << ":\n"
                                      << server.out << server.err;
        // The first program starts Wine's own processes on this display, so
        // the ones under test start at their usual pace. It also gives the
        // grid of a view without a hand.
        const auto r = RunCommand(
            {wineRun_, prefix_, calcExe_, "--json", "--opponents", "1", "Ah", "Kd"}, Env({}), 180s);
        ASSERT_EQ(r.exitCode, 0) << "quorvel-calc.exe under Wine:\n" << r.out << r.err;
        calcCache_["Ah Kd"] = ParseJson(r.out);
        ASSERT_FALSE(calcCache_["Ah Kd"].isEmpty()) << r.out;
    }

    void TearDown() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::error_code ec;
        const std::string logDir = Setting("QUORVEL_E2E_LOG_DIR");
        std::string logPath = "(no QUORVEL_E2E_LOG_DIR)";
        if (!logDir.empty()) {
            fs::create_directories(logDir, ec);
            logPath = logDir + "/" + info->name() + ".log";
            std::ofstream(logPath) << Timeline(false);
        }
        if (HasFailure()) {
            std::istringstream in(Timeline(true));
            std::vector<std::string> all;
            for (std::string l; std::getline(in, l);) all.push_back(l);
            const std::size_t from = all.size() > 150 ? all.size() - 150 : 0;
            std::string tail;
            for (std::size_t i = from; i < all.size(); ++i) tail += all[i] + "\n";
            ADD_FAILURE() << "Timeline (last " << all.size() - from << " of " << all.size()
                          << " lines; everything in " << logPath << "):\n"
                          << tail;
        }
        for (auto it = procs_.rbegin(); it != procs_.rend(); ++it) (*it)->Stop();
        procs_.clear();
        EndWine();
        x_.reset();
        xvfb_.reset();
    }

    // The prefix's wineserver and Wine's own processes were started for this
    // test's display: they must be gone before the next test brings its own.
    void EndWine() {
        if (prefix_.empty()) return;
        const auto env = ChildEnvironment({}, {"WINEPREFIX=" + prefix_});
        RunCommand({"wineserver", "-k"}, env, 20s);
        std::vector<pid_t> left;
        const bool gone = PollUntil(Clock::now() + 20s, [&] {
            left = ProcessesOfPrefix();
            return left.empty();
        });
        if (!gone) {
            std::string names;
            for (pid_t p : left) {
                std::ifstream cmd("/proc/" + std::to_string(p) + "/cmdline");
                std::string text((std::istreambuf_iterator<char>(cmd)), {});
                std::replace(text.begin(), text.end(), '\0', ' ');
                names += "  " + std::to_string(p) + " " + text + "\n";
                kill(p, SIGKILL);
            }
            ADD_FAILURE() << "Wine processes of " << prefix_ << " outlived wineserver -k:\n"
                          << names;
        }
    }

    // Processes whose environment names this test's prefix.
    std::vector<pid_t> ProcessesOfPrefix() const {
        std::vector<pid_t> pids;
        const std::string wanted = "WINEPREFIX=" + prefix_;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator("/proc", ec)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream in(entry.path() / "environ");
            std::string env((std::istreambuf_iterator<char>(in)), {});
            std::size_t at = 0;
            for (std::size_t end; (end = env.find('\0', at)) != std::string::npos; at = end + 1)
                if (env.compare(at, end - at, wanted) == 0) {
                    pids.push_back(std::stoi(name));
                    break;
                }
        }
        return pids;
    }

    std::vector<std::string> Env(const std::vector<std::string>& extra) const {
        // Wine's own error lines join the timeline: a program that Wine fails
        // to start says why there.
        std::vector<std::string> add = {"DISPLAY=" + xvfb_->Display(), "LC_ALL=C.UTF-8",
                                        "LANG=C.UTF-8", "WINEDEBUG=-all,err+all"};
        add.insert(add.end(), extra.begin(), extra.end());
        return ChildEnvironment({"XAUTHORITY", "WAYLAND_DISPLAY", "QUORVEL_TRACE",
                                 "QUORVEL_QUIT_AFTER_MS", "LC_NUMERIC", "LANGUAGE", "WINEPREFIX",
                                 "WINEDEBUG"},
                                add);
    }

    Process* StartWine(const std::string& name, const std::string& exe,
                       const std::vector<std::string>& args,
                       const std::vector<std::string>& extraEnv = {}) {
        std::vector<std::string> argv = {wineRun_, prefix_, exe};
        argv.insert(argv.end(), args.begin(), args.end());
        procs_.push_back(std::make_unique<Process>(name, argv, Env(extraEnv)));
        return procs_.back()->Started() ? procs_.back().get() : nullptr;
    }

    // Starts a demo table and waits until its window is on screen; its X
    // window, found by its title, goes to tableWindow_. When it does not
    // show, demoFailure_ says what became of it.
    Process* StartDemo(const std::string& name, const std::vector<std::string>& args) {
        demoFailure_.clear();
        const auto start = Clock::now();
        Process* demo = StartWine(name, demoExe_, args);
        if (!demo) {
            demoFailure_ = name + " could not be started";
            return nullptr;
        }
        std::optional<Line> shown;
        PollUntil(Clock::now() + 60s, [&] {
            shown = Find(demo->Out(), "window: ", {});
            return shown || demo->Out().Closed();
        });
        if (!shown) {
            demoFailure_ = name + " printed no window line; " + Fate(*demo, start);
            return nullptr;
        }
        // By its title: an EmpirePoker table runs in a second process, from its
        // copy. One table at a time is on screen; a new client may get the ids
        // of one that has gone.
        tableWindow_ = 0;
        PollUntil(Clock::now() + 10s, [&] {
            const auto r = RunCommand(
                {"xdotool", "search", "--name", std::string("^") + kTableTitle}, Env({}));
            std::istringstream ids(r.out);
            for (std::string id; ids >> id;) {
                const WindowId w = ParseWindowId(id);
                const auto i = w ? x_->Info(w) : std::nullopt;
                if (i && i->viewable) tableWindow_ = w;
            }
            return tableWindow_ != 0;
        });
        if (!tableWindow_)
            demoFailure_ = name +
                           " printed its window line, but no viewable X window has its "
                           "title; " +
                           Fate(*demo, start);
        return tableWindow_ ? demo : nullptr;
    }

    // What became of a program started at `start`: still running or how it
    // ended and when, and every line it wrote on each stream.
    static std::string Fate(Process& p, Clock::time_point start) {
        std::ostringstream out;
        if (!p.Exited()) {
            out << "still running after " << Ms(Clock::now() - start) << " ms";
        } else {
            const int status = p.ExitStatus();
            out << "it ended " << Ms(*p.ExitedAt() - start) << " ms after its start, ";
            if (WIFSIGNALED(status))
                out << "killed by signal " << WTERMSIG(status);
            else
                out << "exit status " << WEXITSTATUS(status);
        }
        for (const auto& [stream, log] :
             {std::pair{"standard output", &p.Out()}, std::pair{"standard error", &p.Err()}}) {
            const auto lines = CleanLines(*log);
            out << "\n" << stream << (lines.empty() ? ": (nothing)" : ":");
            for (const auto& l : lines) out << "\n  " << l.text;
        }
        return out.str();
    }

    // Starts Quorvel with its trace and waits for its first view.
    Process* StartQuorvel() {
        quorvel_ = StartWine("quorvel", quorvelExe_, {},
                             {"QUORVEL_TRACE=1", "QUORVEL_QUIT_AFTER_MS=240000"});
        if (!quorvel_) return nullptr;
        quorvelStart_ = Clock::now();
        return WaitFor(quorvel_->Err(), "view: ", quorvelStart_, quorvelStart_ + 60s) ? quorvel_
                                                                                      : nullptr;
    }

    // Clicks OK on the About dialog, as a user does: at its place the dialog
    // covers part of the table.
    bool CloseAbout() const {
        WindowId about = 0;
        PollUntil(Clock::now() + 20s, [&] {
            for (WindowId w : x_->WindowsOf(quorvel_->Pid())) {
                const auto i = x_->Info(w);
                if (i && i->viewable && x_->Caption(w).wmName == "About Quorvel") about = w;
            }
            return about != 0;
        });
        if (!about || !x_->Click(about, kAboutOkX, kAboutOkY)) return false;
        return PollUntil(Clock::now() + 10s, [&] {
            const auto i = x_->Info(about);
            return !i || !i->viewable;
        });
    }

    // The About dialog while it is on the display.
    std::optional<WindowId> AboutDialog() const {
        for (WindowId w : x_->WindowsOf(quorvel_->Pid())) {
            const auto i = x_->Info(w);
            if (i && i->viewable && x_->Caption(w).wmName == "About Quorvel") return w;
        }
        return std::nullopt;
    }

    // Quorvel's main window: its viewable window that is not the About dialog.
    std::optional<WindowId> MainWindow() const {
        for (WindowId w : x_->WindowsOf(quorvel_->Pid())) {
            const auto i = x_->Info(w);
            if (i && i->viewable && i->width > 300 && x_->Caption(w).wmName != "About Quorvel")
                return w;
        }
        return std::nullopt;
    }

    static std::optional<Line> Find(const LineLog& log, const std::string& prefix,
                                    std::optional<Clock::time_point> after) {
        for (const auto& l : CleanLines(log))
            if (l.text.rfind(prefix, 0) == 0 && (!after || l.time >= *after)) return l;
        return std::nullopt;
    }

    static std::optional<Line> WaitFor(const LineLog& log, const std::string& prefix,
                                       Clock::time_point after, Clock::time_point deadline) {
        std::optional<Line> line;
        PollUntil(deadline, [&] { return (line = Find(log, prefix, after)).has_value(); });
        return line;
    }

    static std::vector<DemoStage> Stages(const Process& demo) {
        std::vector<DemoStage> stages;
        for (const auto& l : CleanLines(demo.Out()))
            if (auto s = ParseStage(l)) stages.push_back(*s);
        return stages;
    }

    // quorvel-calc.exe's view of these cards, cached: each run under Wine
    // takes a second or more.
    const QJsonObject& Calc(const std::vector<std::string>& cards) {
        const std::string key = Join(cards);
        if (auto it = calcCache_.find(key); it != calcCache_.end()) return it->second;
        // One opponent, as the window counts by default: both show its equity.
        std::vector<std::string> argv = {wineRun_, prefix_, calcExe_, "--json", "--opponents", "1"};
        argv.insert(argv.end(), cards.begin(), cards.end());
        const auto r = RunCommand(argv, Env({}), 60s);
        EXPECT_EQ(r.exitCode, 0) << "quorvel-calc.exe --json " << key << ":\n" << r.err;
        return calcCache_[key] = ParseJson(Chomp(r.out));
    }

    // A view without a hand: this status, the start-up caption, an empty body.
    Expected NoHand(const std::string& info) {
        QJsonObject v = Calc({"Ah", "Kd"});
        v.insert(QStringLiteral("hand"), QString());
        v.insert(QStringLiteral("info"), QString::fromStdString(info));
        v.insert(QStringLiteral("caption"), QString::fromLatin1(kStartCaption));
        v.remove(QStringLiteral("equity")); // no hand, no figure
        return {v, false, "no hand (\"" + info + "\")"};
    }

    Expected ExpectFor(const DemoStage& s, bool strict) {
        if (s.stage == "none") {
            Expected e = NoHand(kWaiting);
            e.what = "pause after hand " + std::to_string(s.hand);
            return e;
        }
        return {Calc(s.cards), strict,
                s.stage + " of hand " + std::to_string(s.hand) + ": " + Join(s.cards)};
    }

    // The demo's stages that a reader attached at `from` follows: each hand
    // from its pockets on, and the pauses; with when each one ended.
    struct Followed {
        DemoStage stage;
        std::optional<Clock::time_point> end;
    };
    static std::vector<Followed> FollowedStages(Process& demo, Clock::time_point from) {
        const auto stages = Stages(demo);
        std::vector<Followed> out;
        int followedHand = -1;
        for (std::size_t i = 0; i < stages.size(); ++i) {
            const DemoStage& s = stages[i];
            if (s.time < from) continue;
            if (s.stage == "pockets") followedHand = s.hand;
            if (s.stage != "none" && s.hand != followedHand) continue;
            std::optional<Clock::time_point> end =
                i + 1 < stages.size() ? std::optional(stages[i + 1].time) : demo.ExitedAt();
            out.push_back({s, end});
        }
        return out;
    }

    // Judges each followed stage by the view in force just before the demo
    // moved on; with stageNumbers, --follow's "stage" must name it too. The
    // number of stages judged, by name.
    std::map<std::string, int> JudgeStages(Process& demo, Clock::time_point from,
                                           const std::vector<View>& views, bool stageNumbers) {
        std::map<std::string, int> judged;
        for (const auto& f : FollowedStages(demo, from)) {
            if (!f.end) continue;
            const DemoStage& s = f.stage;
            // The pockets keep the grid's headings once a board has filled them.
            bool calculated = false;
            for (const auto& v : views)
                if (v.time < s.time && !Str(v.json, "position").empty()) calculated = true;
            const Expected e = ExpectFor(s, s.stage != "pockets" || !calculated);
            const auto settled = ViewAt(views, *f.end - 150ms);
            std::string between;
            for (const auto& v : views)
                if (v.time >= s.time - 1s && v.time <= *f.end)
                    between +=
                        "  +" + std::to_string(Ms(v.time - t0_)) + " ms " + Brief(v.json) + "\n";
            // --follow adds the stage number and the time to the window's texts.
            QJsonObject texts = settled ? settled->json : QJsonObject();
            texts.remove(QLatin1String("stage"));
            texts.remove(QLatin1String("time"));
            const bool shown =
                settled && Shows(texts, e) &&
                (!stageNumbers ||
                 settled->json.value(QLatin1String("stage")).toInt(-1) == StageNumber(s.stage));
            EXPECT_TRUE(shown) << "the " << e.what << " (on the table from +" << Ms(s.time - t0_)
                               << " to +" << Ms(*f.end - t0_)
                               << " ms) was not what settled\nexpected "
                               << (e.strict ? "" : "(hand, status, caption, grid body) ")
                               << Compact(e.view) << "\nsettled  "
                               << (settled ? Compact(settled->json) : "(no view)")
                               << "\nviews meanwhile:\n"
                               << (between.empty() ? "  (none)\n" : between);
            ++judged[s.stage];
        }
        return judged;
    }

    std::string Timeline(bool brief) const {
        std::vector<std::pair<Clock::time_point, std::string>> entries;
        for (const auto& p : procs_)
            for (const auto* log : {&p->Out(), &p->Err()})
                for (const auto& l : CleanLines(*log)) {
                    std::string text = l.text;
                    if (brief && text.rfind("view: {", 0) == 0)
                        text = "view: " + Brief(ParseJson(text.substr(6)));
                    else if (brief && text.rfind("{", 0) == 0)
                        text = Brief(ParseJson(text));
                    entries.emplace_back(l.time, p->Name() + ": " + text);
                }
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string out;
        for (const auto& [time, text] : entries)
            out += "+" + std::to_string(Ms(time - t0_)) + " ms  " + text + "\n";
        return out;
    }

    Clock::time_point t0_, quorvelStart_;
    std::string wineRun_, prefix_, quorvelExe_, calcExe_, demoExe_;
    std::unique_ptr<Xvfb> xvfb_;
    std::unique_ptr<XTools> x_;
    std::vector<std::unique_ptr<Process>> procs_;
    Process* quorvel_ = nullptr;
    WindowId tableWindow_ = 0;
    std::string demoFailure_;
    std::map<std::string, QJsonObject> calcCache_;
};

// A table already open: Quorvel attaches, moves the table to the top-left
// corner and itself right below it, and every stage it follows settles on
// what quorvel-calc.exe shows for those cards; the closed table is noticed.
TEST_F(WineEndToEnd, FollowsFixedSeedHandsStageByStage) {
    Process* demo = StartDemo("demo", {"--seed", "4711", "--step-ms", "3000", "--hands", "3"});
    ASSERT_TRUE(demo) << "the demo table did not show its window: " << demoFailure_;
    const WindowId table = tableWindow_;
    const auto before = x_->Info(table);
    ASSERT_TRUE(before);

    Process* q = StartQuorvel();
    ASSERT_TRUE(q) << "Quorvel did not start";
    ASSERT_TRUE(CloseAbout()) << "the About dialog did not close on OK";
    const auto attach = WaitFor(q->Err(), kAttached, quorvelStart_, quorvelStart_ + 30s);
    ASSERT_TRUE(attach) << "Quorvel did not attach to the table";

    std::optional<WindowId> main;
    std::optional<WindowInfo> t, m;
    const bool arranged = PollUntil(Clock::now() + 10s, [&] {
        main = MainWindow();
        t = x_->Info(table);
        m = main ? x_->Info(*main) : std::nullopt;
        return t && m && t->x == 4 && t->y == 0 && m->x == 4 && m->y == t->height + 1;
    });
    ASSERT_TRUE(main) << "Quorvel's main window is not on the display";
    ASSERT_TRUE(t && m);
    EXPECT_TRUE(arranged) << "table at (" << t->x << "," << t->y << ") " << t->width << "x"
                          << t->height << ", Quorvel at (" << m->x << "," << m->y << ")";
    EXPECT_EQ(t->width, before->width);
    EXPECT_EQ(t->height, before->height);

    // While the table deals, the X caption of the main window is the view's.
    int captionsSeen = 0;
    std::string lastCaption;
    while (!demo->Exited() && Clock::now() < attach->time + 120s) {
        const auto views = ViewsIn(q->Err(), "view: ");
        const auto now = x_->Caption(*main).wmName;
        const auto v = ViewAt(views, Clock::now() - 300ms);
        if (now && v && *now == Str(v->json, "caption") && *now != lastCaption &&
            ViewAt(views, Clock::now())->time == v->time) {
            ++captionsSeen;
            lastCaption = *now;
        }
        std::this_thread::sleep_for(200ms);
    }
    ASSERT_TRUE(demo->Exited()) << "the demo table did not finish its hands";
    EXPECT_GE(captionsSeen, 4) << "the X caption rarely matched the view's";

    // Not connected once the table has gone.
    const auto gone = *demo->ExitedAt();
    std::optional<View> lost;
    PollUntil(gone + 15s, [&] {
        for (const auto& v : ViewsIn(q->Err(), "view: "))
            if (v.time >= gone - 100ms && Shows(v.json, NoHand(kNotConnected))) lost = v;
        return lost.has_value();
    });
    EXPECT_TRUE(lost) << "the closed table was not noticed";
    EXPECT_FALSE(q->Exited()) << "Quorvel ended, wait status " << q->ExitStatus();

    const auto judged = JudgeStages(*demo, attach->time, ViewsIn(q->Err(), "view: "), false);
    // Hands 2 and 3 from their pockets at least, and the pauses after them.
    for (const char* stage : {"pockets", "flop", "turn", "river"})
        EXPECT_GE(judged.count(stage) ? judged.at(stage) : 0, 2) << stage << " stages judged";
    EXPECT_GE(judged.count("none") ? judged.at("none") : 0, 2) << "pauses judged";
}

// The About dialog is left open. Centred on the screen, it would cover seats 4
// and 5 of the table at its arranged place: when Quorvel attaches, the dialog
// moves off the table, below the calculator, and the player's cards at the
// fifth seat are read while it stays up.
TEST_F(WineEndToEnd, AboutDialogLeftOpenMovesOffTheTableAndTheFifthSeatIsRead) {
    Process* demo =
        StartDemo("demo", {"--seat", "5", "--seed", "4711", "--step-ms", "3000", "--hands", "3"});
    ASSERT_TRUE(demo) << "the demo table did not show its window: " << demoFailure_;
    const WindowId table = tableWindow_;
    Process* q = StartQuorvel();
    ASSERT_TRUE(q) << "Quorvel did not start";
    const auto attach = WaitFor(q->Err(), kAttached, quorvelStart_, quorvelStart_ + 30s);
    ASSERT_TRUE(attach) << "Quorvel did not attach to the table";

    std::optional<WindowId> main, about;
    std::optional<WindowInfo> t, m, a;
    const bool placed = PollUntil(Clock::now() + 10s, [&] {
        main = MainWindow();
        about = AboutDialog();
        t = x_->Info(table);
        m = main ? x_->Info(*main) : std::nullopt;
        a = about ? x_->Info(*about) : std::nullopt;
        return t && m && a && t->x == 4 && t->y == 0 && a->x == m->x &&
               a->y == m->y + m->height + 1;
    });
    ASSERT_TRUE(t && m && a) << "the table, Quorvel's window or its About dialog is missing";
    EXPECT_TRUE(placed) << "table at (" << t->x << "," << t->y << ") " << t->width << "x"
                        << t->height << ", calculator at (" << m->x << "," << m->y << ") "
                        << m->width << "x" << m->height << ", About dialog at (" << a->x << ","
                        << a->y << ")";

    ASSERT_TRUE(demo->WaitExit(120s)) << "the demo table did not finish its hands";
    for (const auto& s : Stages(*demo))
        EXPECT_TRUE(s.stage == "none" || s.text.find("seat: 5 ") != std::string::npos) << s.text;
    const auto judged = JudgeStages(*demo, attach->time, ViewsIn(q->Err(), "view: "), false);
    for (const char* stage : {"pockets", "flop", "turn", "river"})
        EXPECT_GE(judged.count(stage) ? judged.at(stage) : 0, 2) << stage << " stages judged";
    const auto still = AboutDialog();
    EXPECT_TRUE(still && *still == *about) << "the About dialog was closed";
}

// The table is killed mid-hand: Quorvel says it is not connected and goes
// on; it attaches to the next table, an EmpirePoker one, and follows it.
TEST_F(WineEndToEnd, LostTableMidHandThenANewTableIsFound) {
    Process* party = StartDemo("party table", {"--seed", "99", "--step-ms", "3000"});
    ASSERT_TRUE(party) << "the demo table did not show its window: " << demoFailure_;
    Process* q = StartQuorvel();
    ASSERT_TRUE(q) << "Quorvel did not start";
    ASSERT_TRUE(CloseAbout()) << "the About dialog did not close on OK";
    const auto attach1 = WaitFor(q->Err(), kAttached, quorvelStart_, quorvelStart_ + 30s);
    ASSERT_TRUE(attach1) << "Quorvel did not attach to the first table";

    // A flop or turn on the table that Quorvel shows too.
    std::optional<DemoStage> midHand;
    PollUntil(attach1->time + 40s, [&] {
        const auto stages = Stages(*party);
        if (stages.empty()) return false;
        const DemoStage& last = stages.back();
        if (last.stage != "flop" && last.stage != "turn") return false;
        const auto v = ViewAt(ViewsIn(q->Err(), "view: "), Clock::now() + 1s);
        if (!v || v->time < last.time || Str(v->json, "caption") != CaptionOf(last.cards))
            return false;
        midHand = last;
        return true;
    });
    ASSERT_TRUE(midHand) << "Quorvel did not follow a hand of the first table";

    const auto killed = Clock::now();
    party->Signal(SIGKILL);
    std::optional<View> lost;
    PollUntil(killed + 15s, [&] {
        for (const auto& v : ViewsIn(q->Err(), "view: "))
            if (v.time >= killed && Shows(v.json, NoHand(kNotConnected))) lost = v;
        return lost.has_value();
    });
    ASSERT_TRUE(lost) << "no \"" << kNotConnected << "\" after the table was killed during the "
                      << midHand->stage;
    EXPECT_TRUE(Find(q->Err(), "memo: Disconnected.", killed)) << "no memo of the lost table";
    EXPECT_FALSE(q->Exited()) << "Quorvel ended with the table, wait status " << q->ExitStatus();

    Process* empire =
        StartDemo("empire table", {"--client", "empire", "--seed", "2024", "--step-ms", "3000"});
    ASSERT_TRUE(empire) << "the EmpirePoker table did not show its window: " << demoFailure_;
    const auto attach2 = WaitFor(q->Err(), kAttached, lost->time, Clock::now() + 30s);
    ASSERT_TRUE(attach2) << "Quorvel did not attach to the new table";

    // A stage of the new table, as quorvel-calc.exe shows those cards.
    std::string matched;
    PollUntil(attach2->time + 40s, [&] {
        const auto stages = Stages(*empire);
        const auto views = ViewsIn(q->Err(), "view: ");
        for (std::size_t i = 0; i + 1 < stages.size(); ++i) {
            const DemoStage& s = stages[i];
            if (s.stage == "none" || s.time < attach2->time) continue;
            const auto settled = ViewAt(views, stages[i + 1].time - 150ms);
            if (settled && Str(settled->json, "caption") == CaptionOf(s.cards) &&
                Shows(settled->json, ExpectFor(s, false))) {
                matched = s.text;
                return true;
            }
        }
        return false;
    });
    EXPECT_FALSE(matched.empty()) << "no stage of the EmpirePoker table was shown right";
    EXPECT_FALSE(q->Exited()) << "wait status " << q->ExitStatus();
}

// The first hand shows up complete, at the river: Quorvel does not take it
// up and keeps waiting, then follows the next hand from its pockets.
TEST_F(WineEndToEnd, HandFirstSeenAtTheRiverIsNotPickedUp) {
    Process* q = StartQuorvel();
    ASSERT_TRUE(q) << "Quorvel did not start";
    // Right after Quorvel, so that its first look for a table (3 s) finds
    // this one while the river is still up.
    Process* demo = StartDemo(
        "demo", {"--start-at-river", "--seed", "31", "--step-ms", "6000", "--hands", "2"});
    ASSERT_TRUE(demo) << "the demo table did not show its window: " << demoFailure_;
    ASSERT_TRUE(CloseAbout()) << "the About dialog did not close on OK";
    const auto attach = WaitFor(q->Err(), kAttached, quorvelStart_, quorvelStart_ + 30s);
    ASSERT_TRUE(attach) << "Quorvel did not attach";
    ASSERT_TRUE(WaitFor(q->Err(), "log: river, pa nismo in", attach->time, attach->time + 10s))
        << "no pass saw the river hand (attached " << Ms(attach->time - t0_) << " ms in)";

    std::optional<DemoStage> river, pockets;
    PollUntil(Clock::now() + 40s, [&] {
        for (const auto& s : Stages(*demo)) {
            if (s.hand == 1 && s.stage == "river") river = s;
            if (s.hand == 2 && s.stage == "pockets") pockets = s;
        }
        return pockets.has_value();
    });
    ASSERT_TRUE(river && pockets) << "the demo table did not deal its second hand";
    for (const auto& s : Stages(*demo)) {
        if (s.hand == 1) {
            EXPECT_TRUE(s.stage == "river" || s.stage == "none") << s.text;
        }
    }

    // Nothing of the river hand, ever; until the next hand every pass left
    // the window waiting (one may read its pockets just before the demo says
    // so). A pass that read the table while it cleared the hand is dropped.
    const Expected waiting = NoHand(kWaiting);
    const std::string riverCaption = CaptionOf(river->cards);
    const std::string nextCaption = CaptionOf(pockets->cards);
    for (const auto& v : ViewsIn(q->Err(), "view: "))
        EXPECT_NE(Str(v.json, "caption"), riverCaption) << "the river hand was taken up";
    const auto passes = ViewsAfterPasses(q->Err(), attach->time, pockets->time);
    EXPECT_GE(passes.size(), 3u) << "too few passes before the next hand";
    for (const auto& v : passes) {
        EXPECT_TRUE(Shows(v.json, waiting) || Str(v.json, "caption") == nextCaption)
            << "before the next hand a pass left " << Brief(v.json) << " at +" << Ms(v.time - t0_)
            << " ms";
    }
    for (const auto& l : CleanLines(q->Err()))
        EXPECT_NE(l.text.rfind("log: update hand name, poz: 5", 0), 0u)
            << "the river hand was evaluated";
    const auto before = ViewAt(ViewsIn(q->Err(), "view: "), pockets->time - 150ms);
    ASSERT_TRUE(before);
    EXPECT_TRUE(Shows(before->json, waiting)) << Brief(before->json);

    // The next hand's pockets, exactly as quorvel-calc.exe shows them.
    const Expected e = ExpectFor(*pockets, true);
    std::optional<View> seen;
    PollUntil(pockets->time + 10s, [&] {
        for (const auto& v : ViewsIn(q->Err(), "view: "))
            if (v.time >= pockets->time - 100ms && Shows(v.json, e)) seen = v;
        return seen.has_value();
    });
    EXPECT_TRUE(seen) << "the hand after the river one was not followed\nexpected "
                      << Compact(e.view);
}

// quorvel-calc.exe --follow, the window's loop without the window: each stage
// as the window shows it with the stage number added, and the table's end.
TEST_F(WineEndToEnd, FollowPrintsEachStageAsTheWindowShowsIt) {
    Process* demo = StartDemo("demo", {"--seed", "4711", "--step-ms", "3000", "--hands", "3"});
    ASSERT_TRUE(demo) << "the demo table did not show its window: " << demoFailure_;
    Process* f = StartWine("follow", calcExe_, {"--follow", "--opponents", "1"});
    ASSERT_TRUE(f);
    const auto first = WaitFor(f->Out(), "{", t0_, Clock::now() + 60s);
    ASSERT_TRUE(first) << "--follow printed nothing";
    const QJsonObject start = ParseJson(first->text);
    EXPECT_EQ(Str(start, "info"), kNotConnected);
    EXPECT_EQ(start.value(QLatin1String("stage")).toInt(-1), 0);

    // It attaches as the window does: the table moves to the top-left corner.
    std::optional<WindowInfo> t;
    EXPECT_TRUE(PollUntil(first->time + 30s, [&] {
        t = x_->Info(tableWindow_);
        return t && t->x == 4 && t->y == 0;
    })) << "the table was not moved to the corner";

    ASSERT_TRUE(demo->WaitExit(120s)) << "the demo table did not finish its hands";
    const auto gone = *demo->ExitedAt();
    std::optional<View> lost;
    PollUntil(gone + 15s, [&] {
        for (const auto& v : ViewsIn(f->Out(), ""))
            if (v.time >= gone - 100ms && Shows(v.json, NoHand(kNotConnected)) &&
                v.json.value(QLatin1String("stage")).toInt(-1) == 0)
                lost = v;
        return lost.has_value();
    });
    EXPECT_TRUE(lost) << "the closed table was not noticed";
    EXPECT_FALSE(f->Exited()) << "--follow ended, wait status " << f->ExitStatus();

    // From the first connect attempt (3 s) and the pass after it.
    const auto views = ViewsIn(f->Out(), "");
    const auto judged = JudgeStages(*demo, first->time + 4500ms, views, true);
    for (const char* stage : {"pockets", "flop", "turn", "river"})
        EXPECT_GE(judged.count(stage) ? judged.at(stage) : 0, 2) << stage << " stages judged";
    // Each line differs from the one before it.
    for (std::size_t i = 1; i < views.size(); ++i) {
        QJsonObject a = views[i - 1].json, b = views[i].json;
        a.remove(QLatin1String("time"));
        b.remove(QLatin1String("time"));
        EXPECT_NE(a, b) << "line " << i << " repeats the one before it";
    }
}

} // namespace
} // namespace quorvel::e2e
