/*
 * Runs the table cycles of a fault campaign: it starts the tested program with its trace on, then
 * launches demo tables one after another, sometimes disturbs their windows through X tools or a
 * Wine helper, ends each table by SIGKILL, SIGTERM or a window close, and records what happened.
 * TableCycles owns every run of the tested program in runs_, with q_ pointing at the current one,
 * and every table's track in tracks_. Each run's standard error is read through a cursor, so a
 * wait only sees lines written after the last CatchUp. Each table's standard output is parsed into
 * stages. After the last cycle the current run is closed and Judge checks every run's trace
 * against all tracks.
 */
#include "tables.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "e2e_x11.h"
#include "judge.h"
#include "x_requests.h"

namespace quorvel::faults {

namespace {

using namespace std::chrono_literals;
using e2e::Line;
using e2e::Process;
using e2e::WindowId;

// Quorvel's window and About dialog, never resized; the demo table's window.
constexpr int kMainWidth = 680, kMainHeight = 116;
constexpr int kAboutWidth = 405, kAboutHeight = 366;
constexpr int kTableWidth = 800, kTableHeight = 460;
// Where Quorvel puts the table when it attaches.
constexpr int kArrangedX = 4, kArrangedY = 0;
// A connect attempt every 3 s finds a new table by then, with time to spare.
constexpr auto kAttachWithin = 6s;

// The first line from index `from` on that pred accepts; `from` moves past
// the lines looked at. Nothing once the deadline has passed or the stream ended.
std::optional<Line> WaitLine(const e2e::LineLog& log, std::size_t& from, Clock::time_point deadline,
                             const std::function<bool(const std::string&)>& pred) {
    // Closed is read before the lines are fetched, so lines written just before the stream closed
    // are still scanned once before the nullopt return.
    for (;;) {
        const bool closed = log.Closed();
        for (const auto& l : log.LinesFrom(from)) {
            // from moves before pred runs, so on a match it already points past the returned line
            // and the next wait starts after it.
            ++from;
            if (pred(l.text)) return l;
        }
        if (closed || Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(3ms);
    }
}

bool StartsWith(const std::string& text, const char* prefix) {
    // rfind from position 0 can only match at the start: "view: 3" with "view: " gives 0, and "x
    // view: " gives npos.
    return text.rfind(prefix, 0) == 0;
}

// Formats an id as the helper and the logs show it, e.g. 4194305 becomes "0x400001".
std::string Hex(WindowId window) {
    std::ostringstream out;
    out << "0x" << std::hex << window;
    return out.str();
}

// A kill by SIGKILL gives "signal 9" and exit(1) gives "status 1"; any other status, such as a
// stopped child, is shown raw.
std::string Describe(int status) {
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "status " + std::to_string(WEXITSTATUS(status));
    return "wait status " + std::to_string(status);
}

// One start of the tested program. rssStart and rssEnd stay -1 unless read. finished is set once
// by FinishQuorvel, and lines keeps the standard error that Judge reads after the process is gone.
struct QuorvelRun {
    int number = 0;
    std::string name, folder;
    std::unique_ptr<Process> proc;
    WindowId main = 0, about = 0;
    long rssStart = -1, rssEnd = -1;
    std::size_t cursor = 0; // lines of standard error looked at so far
    bool finished = false;
    std::vector<Line> lines;
};

class TableCycles {
  public:
    // rng_ takes the campaign's stream 1, so the tables drawn follow the campaign's seed. xEnv_
    // keeps XAUTHORITY and sets DISPLAY for xdotool and xwininfo.
    TableCycles(Campaign& campaign, const std::string& display)
        : c_(campaign), display_(display), x_(display), xconn_(display), rng_(campaign.Rng(1)),
          xEnv_(e2e::ChildEnvironment({"XAUTHORITY"}, {"DISPLAY=" + display})) {
        tablesLog_.open(c_.options.out + "/tables.log");
        // Under Wine, one folder and environment serve every window-ops call of this part; the
        // destructor removes the folder.
        if (c_.UnderWine()) {
            opsFolder_ = c_.NewFolder("window-ops");
            opsEnv_ = c_.ChildEnv(display_, opsFolder_);
        }
    }

    ~TableCycles() {
        if (!opsFolder_.empty()) c_.RemoveFolder(opsFolder_);
    }

    void Run() {
        // With zero cycles nothing starts and nothing is judged.
        if (c_.options.cycles == 0) return;
        // Only the non-Wine paths close windows or set frame extents through xconn_, so only they
        // need the display.
        if (!c_.UnderWine() && !xconn_.Ok()) {
            c_.counts.Add("setup failures");
            c_.Finding("cannot open display " + display_ + " for the table cycles");
            return;
        }
        // A first start that fails ends the part without judging.
        if (!StartQuorvel()) return;
        const int cycles = c_.options.cycles;
        const int ops = c_.options.windowOps;
        for (int cycle = 0; cycle < cycles && !Stopping(); ++cycle) {
            if (!Alive() && !RestartQuorvel()) break;
            // Spreads ops evenly: by the end of cycle k, (k+1)*ops/cycles should be done. With
            // cycles=4 and ops=10, cycle 1 is owed 20/4=5 minus opsDone_. The product is widened
            // to avoid int overflow.
            const int due =
                static_cast<int>(static_cast<long long>(cycle + 1) * ops / std::max(cycles, 1)) -
                opsDone_;
            // The first table is left alone (see RunCycle); later ones catch up.
            RunCycle(cycle + 1, cycle == 0 ? 0 : std::max(due, 0));
            // Progress event every 25 cycles, e.g. "table cycles: 50 of 200".
            if ((cycle + 1) % 25 == 0)
                c_.Event("table cycles: " + std::to_string(cycle + 1) + " of " +
                             std::to_string(cycles),
                         true);
        }
        // Operations whose tables ended before Quorvel attached, on tables of their own.
        for (int extra = 0; cycles > 0 && opsDone_ < ops && extra < 20 + ops / 5 && !Stopping();
             ++extra) {
            // Extra tables (number 0) take at most 5 operations each, and at most 20 + ops/5 of
            // them run; with ops=50 that is 30 tables.
            if (!Alive() && !RestartQuorvel()) break;
            RunCycle(0, std::min(ops - opsDone_, 5));
        }
        // Closed by us so that its exit and final memory are checked before judging.
        if (q_) FinishQuorvel(*q_, true);
        Judge();
    }

  private:
    // Both bounds are inclusive: Uniform(0, 2) yields 0, 1 or 2.
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    double Chance() { return std::uniform_real_distribution<double>(0, 1)(rng_); }

    // False with no run yet, after FinishQuorvel, or once the process has exited by itself.
    bool Alive() { return q_ && !q_->finished && !q_->proc->Exited(); }

    e2e::CommandResult X(const std::vector<std::string>& argv) {
        return e2e::RunCommand(argv, xEnv_, 10s);
    }

    // quorvel-window-ops.exe: what another Windows program may do to a window.
    e2e::CommandResult Ops(const std::vector<std::string>& args) {
        // The helper's path comes first, then the caller's arguments; opsEnv_ is filled only under
        // Wine, the only case that calls this.
        std::vector<std::string> argv = {c_.programs.windowOps};
        argv.insert(argv.end(), args.begin(), args.end());
        return e2e::RunCommand(c_.Launch("tables", argv), opsEnv_, 30s);
    }

    struct WineWindow {
        WindowId handle = 0;
        bool visible = false;
        std::string title;
    };

    // The top-level windows of a window class, under Wine.
    std::vector<WineWindow> WindowsOfClass(const std::string& className) {
        std::vector<WineWindow> found;
        std::istringstream lines(Ops({"windows", className}).out);
        for (std::string line; std::getline(lines, line);) {
            line = Chomp(line);
            const auto space = line.find(' ');
            WineWindow w;
            w.handle = e2e::ParseWindowId(line.substr(0, space));
            if (!w.handle || space == std::string::npos || line.size() < space + 2) continue;
            w.visible = line[space + 1] == '1';
            w.title = line.size() > space + 3 ? line.substr(space + 3) : "";
            found.push_back(w);
        }
        return found;
    }

    // Polls every 200 ms: each look under Wine starts a program.
    bool PollWine(Clock::duration within, const std::function<bool()>& done) {
        // done runs before the deadline check, so it is tried at least once even when within is
        // zero.
        const auto deadline = Clock::now() + within;
        for (;;) {
            if (done()) return true;
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(200ms);
        }
    }

    // The About dialog closed with OK, and the main window, under Wine.
    bool FindWineWindows(std::string& what) {
        std::optional<WindowId> about;
        // Keeps the last visible match with that title, for up to 20 s.
        PollWine(20s, [&] {
            for (const auto& w : WindowsOfClass("#32770"))
                if (w.visible && w.title == "About Quorvel") about = w.handle;
            return about.has_value();
        });
        bool closed = false;
        // Up to three OK commands, each followed by 3 s of polling until that handle is gone or
        // hidden.
        for (int attempt = 0; about && attempt < 3 && !closed; ++attempt) {
            Ops({"command", Hex(*about), "1"});
            closed = PollWine(3s, [&] {
                for (const auto& w : WindowsOfClass("#32770"))
                    if (w.handle == *about && w.visible) return false;
                return true;
            });
        }
        std::optional<WindowId> main;
        // The last visible window of the main class counts as the main window.
        for (const auto& w : WindowsOfClass("QuorvelMainForm"))
            if (w.visible) main = w.handle;
        // The message names the first step that failed, in the order they ran.
        if (!about || !closed || !main) {
            what = !about    ? ": its About dialog was not found"
                   : !closed ? ": its About dialog could not be closed"
                             : ": its window was not found";
            return false;
        }
        q_->about = *about;
        q_->main = *main;
        return true;
    }

    void Click(WindowId window, int x, int y) {
        // xdotool's mousemove --sync waits for ever when the pointer is on the
        // spot already, as it is for an About dialog where the last one was.
        X({"xdotool", "mousemove", "0", "0"});
        // The move to 0,0 first means the pointer is never already on the target spot.
        x_.Click(window, x, y);
    }

    // Quorvel's window with its trace, the About dialog closed with OK.
    bool StartQuorvel() {
        // Runs are numbered from 1 in start order. q_ is set before any wait, so Alive and
        // FinishQuorvel see the new run even when it fails to come up.
        auto run = std::make_unique<QuorvelRun>();
        run->number = static_cast<int>(runs_.size()) + 1;
        run->name = "quorvel run " + std::to_string(run->number);
        run->folder = c_.NewFolder("quorvel-" + std::to_string(run->number));
        run->proc = std::make_unique<Process>(
            run->name, c_.InFolder(run->folder, c_.Launch("tables", {c_.programs.quorvel})),
            c_.ChildEnv(display_, run->folder, {"QUORVEL_TRACE=1"}));
        q_ = run.get();
        runs_.push_back(std::move(run));
        c_.counts.Add("Quorvel runs");
        c_.Event("starting " + q_->name);
        // The first "view: " line on standard error counts as up; the cursor moves past it.
        const auto view = WaitLine(q_->proc->Err(), q_->cursor, Clock::now() + 30s,
                                   [](const std::string& t) { return StartsWith(t, "view: "); });
        if (!view) {
            c_.counts.Add("setup failures");
            c_.Finding(q_->name + ": no window within 30 s");
            FinishQuorvel(*q_, false);
            return false;
        }
        const pid_t pid = q_->proc->Pid();
        if (c_.UnderWine()) {
            std::string what;
            if (!FindWineWindows(what)) {
                c_.counts.Add("setup failures");
                c_.Finding(q_->name + what);
                FinishQuorvel(*q_, true);
                return false;
            }
            // Memory is read a second after startup, once the About dialog has been closed.
            std::this_thread::sleep_for(1s);
            q_->rssStart = ReadRssKiB(pid);
            c_.Event(q_->name + ": up under Wine, pid " + std::to_string(pid) + ", VmRSS " +
                     std::to_string(q_->rssStart) + " KiB");
            return true;
        }
        std::optional<WindowId> about;
        // The About dialog is found by the process's pid and its exact size of 405x366.
        e2e::PollUntil(Clock::now() + 15s, [&] {
            return (about = x_.WindowOfSize(pid, kAboutWidth, kAboutHeight)).has_value();
        });
        // OK at (160, 340): while the dialog is up it hides seats 4 and 5.
        bool closed = false;
        // When no dialog was found the loop does not run, closed stays false, and the message
        // below says the dialog was not found.
        for (int attempt = 0; about && attempt < 3 && !closed; ++attempt) {
            Click(*about, 160, 340);
            closed = e2e::PollUntil(Clock::now() + 3s, [&] {
                const auto i = x_.Info(*about);
                return !i || !i->viewable;
            });
        }
        // The main window is likewise found by its exact size, 680x116.
        const auto main = x_.WindowOfSize(pid, kMainWidth, kMainHeight);
        if (!closed || !main) {
            c_.counts.Add("setup failures");
            std::string what = !about    ? ": its About dialog was not found"
                               : !closed ? ": its About dialog could not be closed"
                                         : ": its window was not found";
            // What the X server holds, to tell a stuck server from a lost window.
            const auto tree = X({"xwininfo", "-root", "-tree"});
            const auto pointer = X({"xdotool", "getmouselocation"});
            what += "\n  pointer: " + pointer.out + "  windows (xwininfo status " +
                    std::to_string(tree.exitCode) + "):\n" + tree.out;
            c_.Finding(q_->name + what);
            FinishQuorvel(*q_, true);
            return false;
        }
        q_->about = *about;
        q_->main = *main;
        std::this_thread::sleep_for(1s);
        q_->rssStart = ReadRssKiB(pid);
        c_.Event(q_->name + ": up, pid " + std::to_string(pid) + ", VmRSS " +
                 std::to_string(q_->rssStart) + " KiB");
        return true;
    }

    // The old run is finished as not ended by us, so it is reported as having ended by itself.
    bool RestartQuorvel() {
        if (q_) FinishQuorvel(*q_, false);
        // A program that cannot come up three times in a row ends the part.
        for (int attempt = 0; attempt < 3 && !givenUp_; ++attempt)
            if (StartQuorvel()) return true;
        if (!givenUp_) c_.Finding("Quorvel could not be started again: the table cycles end here");
        // Once set, every later call finishes the old run and returns false without trying.
        givenUp_ = true;
        return false;
    }

    // Runs once per run: finished guards repeats. The three paths are: a prompt SIGTERM for a run
    // that never found its main window, a user-like close with a 30 s wait, or nothing when it was
    // not ended by us.
    void FinishQuorvel(QuorvelRun& run, bool byUs) {
        if (run.finished) return;
        run.finished = true;
        int sent = 0;
        // Captured before any signal or close, so it tells whether the process had already ended
        // by itself.
        const bool wasRunning = !run.proc->Exited();
        if (byUs && wasRunning && !run.main) {
            // Never fully up (its About dialog may still be open): ended at once.
            run.proc->Signal(SIGTERM);
            sent = SIGTERM;
        } else if (byUs && wasRunning) {
            // rssEnd is read only on this graceful path, just before the close.
            run.rssEnd = ReadRssKiB(run.proc->Pid());
            // Closed as a user closes it, so that the sanitizers check the exit.
            if (c_.UnderWine())
                Ops({"close", Hex(run.main)});
            else
                xconn_.Close(run.main);
            if (!run.proc->WaitExit(30s)) {
                c_.counts.Add("hangs");
                c_.Finding(run.name + ": did not end within 30 s of its window being closed");
                run.proc->Signal(SIGKILL);
                sent = SIGKILL;
            }
        }
        // Stop comes before ExitStatus and before the final read of standard error.
        run.proc->Stop();
        const int status = run.proc->ExitStatus();
        run.lines = run.proc->Err().Lines();
        c_.ScanOutput(run.name, Texts(run.lines));
        c_.CheckExit(run.name, status, sent);
        if (!byUs || !wasRunning) {
            c_.counts.Add("Quorvel ended by itself");
            std::string last;
            // Shows at most the last 12 lines, skipping "view: " lines: with 30 lines, indexes 18
            // to 29 are looked at.
            const std::size_t from = run.lines.size() > 12 ? run.lines.size() - 12 : 0;
            for (std::size_t i = from; i < run.lines.size(); ++i)
                if (!StartsWith(run.lines[i].text, "view: "))
                    last += "\n    +" + c_.Stamp(run.lines[i].time) + " " + run.lines[i].text;
            c_.Finding(run.name + ": ended by itself (" + Describe(status) +
                       "); its last lines:" + last);
        } else if (sent == 0 && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            c_.Finding(run.name + ": ended with " + Describe(status) +
                       " when its window was closed");
        }
        // One log per run: standard error lines first, then standard output lines marked
        // "stdout:", each with its stamp.
        std::ofstream log(c_.options.out + "/quorvel-" + std::to_string(run.number) + ".log");
        for (const auto& l : run.lines) log << "+" << c_.Stamp(l.time) << " " << l.text << "\n";
        for (const auto& l : run.proc->Out().Lines())
            log << "+" << c_.Stamp(l.time) << " stdout: " << l.text << "\n";
        c_.RemoveFolder(run.folder);
    }

    // A message box of Quorvel's (an error it shows) is closed with its OK button.
    void CloseBoxes() {
        if (!Alive()) return;
        if (c_.UnderWine()) {
            // Only Quorvel shows dialogs in this prefix; "1" is their OK.
            for (const auto& w : WindowsOfClass("#32770")) {
                if (!w.visible || w.handle == q_->about) continue;
                c_.counts.Add("message boxes closed");
                c_.Finding(q_->name + ": a message box (\"" + w.title +
                           "\") was up; closed with OK");
                Ops({"command", Hex(w.handle), "1"});
            }
            return;
        }
        // Outside Wine, any viewable window of the pid wider than 100 px, other than the main and
        // About windows, counts as a box. Its OK is clicked 52 px from the right and 24 px from
        // the bottom: a 300x120 box is clicked at (248, 96).
        for (WindowId w : x_.WindowsOf(q_->proc->Pid())) {
            if (w == q_->main || w == q_->about) continue;
            const auto i = x_.Info(w);
            if (!i || !i->viewable || i->width <= 100) continue;
            c_.counts.Add("message boxes closed");
            c_.Finding(q_->name + ": a message box (" + std::to_string(i->width) + "x" +
                       std::to_string(i->height) + ") was up; closed with OK");
            Click(w, i->width - 52, i->height - 24);
        }
    }

    // Moves past everything Quorvel wrote so far.
    void CatchUp() {
        // Adds the count of unread lines to the cursor, so the next WaitQuorvel sees only lines
        // written after this call.
        if (q_) q_->cursor += q_->proc->Err().LinesFrom(q_->cursor).size();
    }

    std::optional<Line> WaitQuorvel(Clock::time_point deadline,
                                    const std::function<bool(const std::string&)>& pred) {
        // With no live run this returns at once instead of waiting out the deadline.
        if (!Alive()) return std::nullopt;
        return WaitLine(q_->proc->Err(), q_->cursor, deadline, pred);
    }

    // An attach line must match kAttached exactly, while a pass start only needs the kPassBegins
    // prefix.
    static bool IsAttach(const std::string& t) { return t == kAttached; }
    static bool IsPassStart(const std::string& t) { return StartsWith(t, kPassBegins); }

    // number 0 marks an extra table: it is named "extra table N" and is left out of the "table
    // cycles" and "ended by" counts.
    void RunCycle(int number, int opsDue) {
        TableTrack track;
        track.number = number;
        track.name = number ? "table " + std::to_string(number)
                            : "extra table " + std::to_string(++extraTables_);
        // Each table's seed is drawn from rng_, so the whole sequence of tables follows the
        // campaign's seed.
        const std::uint32_t seed = static_cast<std::uint32_t>(rng_());
        std::vector<std::string> argv = {c_.programs.demo, "--seed", std::to_string(seed),
                                         "--step-ms", std::to_string(c_.options.stepMs)};
        // Each option is drawn on its own: 20% empire client, 25% play money, 10% start at river,
        // 15% four colours, 10% no backs, and 20% a seat from 1 to 10.
        track.client = Chance() < 0.2 ? "empire" : "party";
        if (track.client == "empire") argv.insert(argv.end(), {"--client", "empire"});
        if (Chance() < 0.25) argv.push_back("--play-money");
        if (Chance() < 0.1) argv.push_back("--start-at-river");
        if (Chance() < 0.15) argv.push_back("--four-colour");
        if (Chance() < 0.1) argv.push_back("--no-backs");
        if (Chance() < 0.2) argv.insert(argv.end(), {"--seat", std::to_string(Uniform(1, 10))});
        std::string options;
        // The options text skips argv[0], giving e.g. " --seed 42 --step-ms 100 --play-money".
        for (std::size_t i = 1; i < argv.size(); ++i) options += " " + argv[i];

        const std::string folder = c_.NewFolder("table-" + std::to_string(number));
        // Earlier lines are skipped before the launch, so the attach and pass lines waited for
        // below come after this table started.
        CatchUp();
        track.started = Clock::now();
        Process table(track.name, c_.InFolder(folder, c_.Launch("tables", argv)),
                      c_.ChildEnv(display_, folder));
        std::size_t outCursor = 0;
        // The table names its window on standard output; substr(8) drops the 8 characters of
        // "window: ".
        const auto shown = WaitLine(table.Out(), outCursor, Clock::now() + 20s,
                                    [](const auto& t) { return StartsWith(t, "window: "); });
        const WindowId window = shown ? e2e::ParseWindowId(shown->text.substr(8)) : 0;
        // A table without a window is reported with its standard error and collected as ended by
        // SIGTERM with an empty way, which the log shows as ended by itself.
        if (!window) {
            c_.counts.Add("tables that did not start");
            table.Stop();
            std::string err;
            for (const auto& l : table.Err().Lines()) err += "\n    " + l.text;
            c_.Finding(track.name + " (" + options + "): no window within 20 s" + err);
            // Stop ended it with SIGTERM if it was still up.
            Collect(table, track, SIGTERM, track.started, "");
            c_.RemoveFolder(folder);
            return;
        }
        track.shown = shown->time;
        if (number) c_.counts.Add("table cycles");
        // Memory along the way, not only at the ends: a plateau and a steady
        // climb can end at the same figure.
        if (q_ && !q_->finished && c_.counts.Get("table cycles") % 100 == 0)
            c_.Event(q_->name + ": VmRSS " + std::to_string(ReadRssKiB(q_->proc->Pid())) +
                     " KiB after " + std::to_string(c_.counts.Get("table cycles")) + " cycles");
        // Compared with the previous table's window, which matters when the table is not attached.
        const bool sameId = window == previousWindow_;
        if (sameId) c_.counts.Add("window ids reused");
        previousWindow_ = window;
        c_.Event(track.name + ": window " + Hex(window) + options);

        bool oddFrame = false;
        // 20% of cycles that still owe operations get an odd frame before the attach. It counts as
        // one operation, and the whole table's life up to a second after its end is marked
        // disturbed.
        if (opsDue > 0 && Chance() < 0.2) {
            // Before the attach, when Quorvel places the table by its frame.
            if (c_.UnderWine()) {
                // A window without caption or border, as another program may make it.
                Ops({"frame", Hex(window), "off"});
                CountOp("frame taken away");
                c_.Event(track.name + ": caption and border taken away");
            } else {
                const std::array<unsigned long, 4> extents = OddFrameExtents();
                xconn_.SetFrameExtents(window, extents);
                CountOp("frame extents");
                c_.Event(track.name + ": frame extents " + std::to_string(extents[0]) + "," +
                         std::to_string(extents[1]) + "," + std::to_string(extents[2]) + "," +
                         std::to_string(extents[3]));
            }
            oddFrame = true;
            --opsDue;
        }

        // When and how the table ends. The first table is followed for a few
        // passes whatever the draw (and no window operation falls on it), so
        // that even a short campaign judges some stages.
        const double plan = number > 1 ? Chance() : 0.0;
        std::optional<Line> passStart;
        // plan splits as 50% wait for passes, 35% end at a random point in the first 7 s, and 15%
        // end just after the attach. number > 1 is false for table 1 and for extra tables, so both
        // always take this first branch.
        if (plan < 0.5) {
            // Once Quorvel follows it (it may not attach when it took the table
            // for the one before), a few passes on, 0-60 ms after a pass began.
            if (!WaitQuorvel(track.shown + kAttachWithin, IsAttach))
                NotAttached(track, window, sameId);
            // Operations run even when no attach was seen; the cursor is then moved past their
            // lines.
            for (int i = 0; i < opsDue && !Stopping(); ++i) WindowOp(track, window);
            CatchUp();
            // Table 1 waits through 2 to 4 pass starts and other tables through 0 to 4, each for
            // up to 3 s.
            for (int k = number == 1 ? Uniform(2, 4) : Uniform(0, 4); k > 0; --k)
                WaitQuorvel(Clock::now() + 3s, IsPassStart);
            passStart = WaitQuorvel(Clock::now() + 3s, IsPassStart);
            if (passStart)
                std::this_thread::sleep_until(passStart->time +
                                              std::chrono::milliseconds(Uniform(0, 60)));
        } else if (plan < 0.85) {
            // Any moment in its first seconds: during the connect attempt, a pass or between.
            const auto deadline = track.shown + std::chrono::milliseconds(Uniform(0, 7000));
            // Operations run only if the attach comes before the random deadline; skipped ones
            // stay owed, since Run derives each cycle's due count from opsDone_.
            if (opsDue > 0 && WaitQuorvel(deadline, IsAttach))
                for (int i = 0; i < opsDue && !Stopping(); ++i) WindowOp(track, window);
            std::this_thread::sleep_until(deadline);
        } else {
            // Right after the attach, while Quorvel loads its pictures and places it.
            const auto attach = WaitQuorvel(track.shown + kAttachWithin, IsAttach);
            if (!attach)
                NotAttached(track, window, sameId);
            else
                std::this_thread::sleep_until(attach->time +
                                              std::chrono::milliseconds(Uniform(0, 40)));
        }

        // 50% SIGKILL, 25% SIGTERM, 25% a window close as a user does it.
        const double how = Chance();
        int sent = 0;
        std::string way;
        // Taken before the signal or close; it is both the track's end and the time measured
        // against the pass start.
        const auto endAt = Clock::now();
        if (how < 0.5) {
            sent = SIGKILL;
            way = "SIGKILL";
        } else if (how < 0.75) {
            sent = SIGTERM;
            way = "SIGTERM";
        } else {
            way = "closing";
        }
        if (sent)
            table.Signal(sent);
        else if (c_.UnderWine())
            Ops({"close", Hex(window)});
        else
            xconn_.Close(window);
        if (number) {
            c_.counts.Add("ended by " + way);
            // E.g. a pass beginning at t and an end at t+45 ms is counted; t+70 ms is not.
            if (passStart && endAt - passStart->time <= 60ms)
                c_.counts.Add("ended 0-60 ms after a pass began");
        }
        // A table still up after 10 s is a hang. It is killed, and sent becomes SIGKILL so that
        // CheckExit expects that kill.
        if (!table.WaitExit(10s)) {
            c_.counts.Add("hangs");
            c_.Finding(track.name + ": still running 10 s after " + way);
            table.Signal(SIGKILL);
            sent = SIGKILL;
        }
        table.Stop();
        if (oddFrame) track.disturbed.push_back({track.started, endAt + 1s});
        Collect(table, track, sent, endAt, way);
        c_.RemoveFolder(folder);
        // Looks for message boxes the tested program showed after the table went away.
        CloseBoxes();
        // Half the time a pause of up to 1.5 s comes before the next table.
        if (Chance() < 0.5)
            std::this_thread::sleep_for(std::chrono::milliseconds(Uniform(0, 1500)));
    }

    // All four values share one kind: small (0-60), large (100000-2000000000), or values at the
    // limits of the signed and unsigned 32-bit ranges.
    std::array<unsigned long, 4> OddFrameExtents() {
        std::array<unsigned long, 4> e{};
        const int kind = Uniform(0, 2);
        for (auto& v : e) {
            if (kind == 0)
                v = static_cast<unsigned long>(Uniform(0, 60));
            else if (kind == 1)
                v = static_cast<unsigned long>(Uniform(100000, 2000000000));
            else
                v = std::array<unsigned long, 4>{0x7fffffffUL, 0x80000000UL, 0xffffffffUL,
                                                 0xfffffffeUL}[Uniform(0, 3)];
        }
        return e;
    }

    void CountOp(const std::string& kind) {
        ++opsDone_;
        c_.counts.Add("window operations");
        c_.counts.Add("window operations: " + kind);
    }

    // Where a move takes the table: on the screen, or partly off one of its edges.
    std::pair<int, int> MoveTarget() {
        // On screen, x is 0..480 and y is 0..564, which keeps an 800x460 table inside 1280x1024.
        // Case 1 takes a negative x with y from -200 to 300, or else a y from -300 to -20, so the
        // table crosses the left or top edge. Case 2 pushes it past the right or bottom edge.
        const int where = Uniform(0, 2);
        if (where == 0) return {Uniform(0, 1280 - kTableWidth), Uniform(0, 1024 - kTableHeight)};
        if (where == 1) { // its left or top edge
            const int x = Uniform(-500, 300);
            return {x, x < 0 ? Uniform(-200, 300) : Uniform(-300, -20)};
        }
        return {Uniform(500, 1200), Uniform(0, 1000)}; // its right or bottom edge
    }

    // One operation on the table's window and its undoing; the span is not
    // judged stage by stage, as the table is then not fully readable.
    void WindowOp(TableTrack& track, WindowId window) {
        // Under Wine the helper's four kinds are used instead of xdotool.
        if (c_.UnderWine()) return WineWindowOp(track, window);
        const std::string id = std::to_string(window);
        const int kind = Uniform(0, 2);
        const auto begin = Clock::now();
        // Long enough, at times, for a whole new hand to be dealt meanwhile.
        const auto hold = std::chrono::milliseconds(Uniform(300, 4000));
        std::string what;
        if (kind == 0) {
            what = "unmap/map";
            X({"xdotool", "windowunmap", id});
            std::this_thread::sleep_for(hold);
            X({"xdotool", "windowmap", id});
        } else if (kind == 1) {
            what = "resize";
            const int w = Uniform(100, 1200), h = Uniform(60, 900);
            X({"xdotool", "windowsize", id, std::to_string(w), std::to_string(h)});
            std::this_thread::sleep_for(hold);
            X({"xdotool", "windowsize", id, std::to_string(kTableWidth),
               std::to_string(kTableHeight)});
            what += " " + std::to_string(w) + "x" + std::to_string(h);
        } else {
            what = "move";
            const auto [x, y] = MoveTarget();
            X({"xdotool", "windowmove", id, std::to_string(x), std::to_string(y)});
            std::this_thread::sleep_for(hold);
            X({"xdotool", "windowmove", id, std::to_string(kArrangedX),
               std::to_string(kArrangedY)});
            what += " to " + std::to_string(x) + "," + std::to_string(y);
        }
        // The span runs from 100 ms before the operation to a second after its undoing.
        track.disturbed.push_back({begin - 100ms, Clock::now() + 1000ms});
        // The count key is the first word: "resize 300x200" counts as "resize", and "unmap/map"
        // has no space and is kept whole.
        CountOp(what.substr(0, what.find(' ')));
        c_.Event(track.name + ": " + what + " for " + std::to_string(hold.count()) + " ms");
        std::this_thread::sleep_for(std::chrono::milliseconds(Uniform(200, 1200)));
    }

    // A window operation as another Windows program makes it, and its undoing.
    void WineWindowOp(TableTrack& track, WindowId window) {
        const std::string h = Hex(window);
        // The rect read here is what the undo restores, so a table placed elsewhere goes back to
        // where it was, not to the arranged spot.
        int x = kArrangedX, y = kArrangedY, w = kTableWidth, ht = kTableHeight;
        std::istringstream(Ops({"rect", h}).out) >> x >> y >> w >> ht;
        // Four kinds, one in four each: hide, minimize, resize, or move.
        const int kind = Uniform(0, 3);
        const auto begin = Clock::now();
        const auto hold = std::chrono::milliseconds(Uniform(300, 4000));
        std::string what;
        if (kind == 0) {
            what = "hide/show";
            Ops({"hide", h});
            std::this_thread::sleep_for(hold);
            Ops({"show", h});
        } else if (kind == 1) {
            what = "minimize/restore";
            Ops({"minimize", h});
            std::this_thread::sleep_for(hold);
            Ops({"restore", h});
        } else if (kind == 2) {
            const int nw = Uniform(100, 1200), nh = Uniform(60, 900);
            what = "resize " + std::to_string(nw) + "x" + std::to_string(nh);
            Ops({"size", h, std::to_string(nw), std::to_string(nh)});
            std::this_thread::sleep_for(hold);
            Ops({"size", h, std::to_string(w), std::to_string(ht)});
        } else {
            const auto [nx, ny] = MoveTarget();
            what = "move to " + std::to_string(nx) + "," + std::to_string(ny);
            Ops({"move", h, std::to_string(nx), std::to_string(ny)});
            std::this_thread::sleep_for(hold);
            Ops({"move", h, std::to_string(x), std::to_string(y)});
        }
        track.disturbed.push_back({begin - 100ms, Clock::now() + 1000ms});
        CountOp(what.substr(0, what.find(' ')));
        c_.Event(track.name + ": " + what + " for " + std::to_string(hold.count()) + " ms");
        std::this_thread::sleep_for(std::chrono::milliseconds(Uniform(200, 1200)));
    }

    void NotAttached(const TableTrack& track, WindowId window, bool sameId) {
        // Nothing is reported when the tested program is gone, since its end is reported
        // elsewhere.
        if (!Alive()) return;
        c_.counts.Add("tables not attached");
        if (sameId) c_.counts.Add("tables not attached, window id of the table before");
        c_.Finding(track.name + " (window " + Hex(window) + ") was not attached within 6 s" +
                   (sameId ? "; it has the window id of the table before it, which Quorvel "
                             "may have taken it for"
                           : ""));
        CloseBoxes();
    }

    // The table's stages, the check of its end and output, its log.
    void Collect(Process& table, TableTrack& track, int sent, Clock::time_point endAt,
                 const std::string& way) {
        track.end = endAt;
        for (const auto& l : table.Out().Lines()) {
            if (auto s = ParseStage(l)) {
                // dealt_ gathers the caption of every set of cards dealt by any table; Judge
                // passes it to JudgeRun.
                if (!s->cards.empty()) dealt_.insert(CaptionOf(s->cards));
                track.stages.push_back(*s);
            }
            tablesLog_ << "+" << c_.Stamp(l.time) << " " << track.name << ": " << l.text << "\n";
        }
        const auto err = table.Err().Lines();
        for (const auto& l : err)
            tablesLog_ << "+" << c_.Stamp(l.time) << " " << track.name << " stderr: " << l.text
                       << "\n";
        const int status = table.ExitStatus();
        tablesLog_ << "+" << c_.Stamp(endAt) << " " << track.name << ": ended by "
                   << (way.empty() ? "itself" : way) << ", " << Describe(status) << "\n";
        tablesLog_.flush();
        c_.ScanOutput(track.name, Texts(err));
        c_.CheckExit(track.name, status, sent);
        // A table that exits nonzero after its window was closed is a finding; signalled ends are
        // left to CheckExit.
        if (way == "closing" && WIFEXITED(status) && WEXITSTATUS(status) != 0)
            c_.Finding(track.name + ": ended with " + Describe(status) +
                       " after its window closed");
        // The track is moved into tracks_, so the caller's copy is left unspecified.
        tracks_.push_back(std::move(track));
    }

    void Judge() {
        c_.Event("judging the views against the tables", true);
        // Every run is judged against all tracks, each run through JudgeRun with its own saved
        // lines.
        CalcViews calc(c_);
        long attaches = 0;
        for (const auto& run : runs_) {
            for (const auto& l : run->lines)
                if (l.text == kAttached) ++attaches;
            const JudgeResult r = JudgeRun(c_, calc, run->name, run->lines, tracks_, dealt_);
            c_.counts.Add("views", r.views);
            c_.counts.Add("settled views judged", r.settled);
            c_.counts.Add("stages judged", r.stagesJudged);
        }
        c_.counts.Set("attaches", attaches);
        if (!runs_.empty()) {
            // Start memory comes from the first run and end memory from the last; it stays -1 when
            // the last run was never closed by us while running.
            c_.counts.Set("Quorvel VmRSS at start (KiB)", runs_.front()->rssStart);
            c_.counts.Set("Quorvel VmRSS at the end (KiB)", runs_.back()->rssEnd);
        }
    }

    Campaign& c_;
    std::string display_;
    e2e::XTools x_;
    XRequests xconn_;
    std::mt19937 rng_;
    std::vector<std::string> xEnv_;
    std::ofstream tablesLog_;
    std::vector<std::unique_ptr<QuorvelRun>> runs_;
    // Points into runs_ and is not owned; it keeps pointing at a finished run until the next start
    // replaces it.
    QuorvelRun* q_ = nullptr;
    std::vector<TableTrack> tracks_;
    std::set<std::string> dealt_;
    WindowId previousWindow_ = 0;
    std::string opsFolder_;
    std::vector<std::string> opsEnv_;
    // Counts every window operation done, including odd frames; Run uses it to spread the rest.
    int opsDone_ = 0;
    int extraTables_ = 0;
    bool givenUp_ = false;
};

} // namespace

void RunTableCycles(Campaign& campaign, const std::string& display) {
    // One object per call: it builds, runs and judges, and its destructor then removes the
    // helper's folder.
    TableCycles(campaign, display).Run();
}

} // namespace quorvel::faults
