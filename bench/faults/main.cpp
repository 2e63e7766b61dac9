// quorvel-faults: attacks Quorvel as a hostile desktop would and reports what
// broke. Three parts run side by side: the table kill cycles with window
// operations (Quorvel's window on one private X server), the damaged card
// pictures (quorvel-calc --follow on another) and random command-line input
// (no display). The report has one line per count and a verdict; the exit
// status is 0 only when nothing failed.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include "bitmaps.h"
#include "campaign.h"
#include "cli.h"
#include "judge.h"
#include "tables.h"

namespace {

using namespace quorvel::faults;
namespace fs = std::filesystem;

// Printed for --help and after an unknown argument or a missing --build. The --short figures
// listed here are set after all arguments are read, so an explicit count option still wins over
// them wherever it stands on the line.
constexpr const char* kUsage = R"(Usage: quorvel-faults --build DIR [options]

  --build DIR          the build under test (its quorvel, quorvel-calc and demo table)
  --windows DIR        the Windows build under test instead, run under Wine; --build
                       then names the native build whose quorvel-calc judges the views
  --out DIR            logs and the report (default: a new folder under /tmp)
  --short              about a minute in all: 6 cycles, 4 window operations,
                       1 round of damaged pictures, 150 command-line runs, 20000 --eval lines
  --cycles N           table kill cycles (default 1000)
  --window-ops N       operations on table windows (default 400)
  --bitmap-rounds N    rounds of damaged card pictures, each damage once (default 8)
  --cli-runs N         quorvel-calc runs with random arguments (default 3000)
  --eval-lines N       random quorvel-calc --eval lines (default 1000000)
  --step-ms N          how long each stage stays on a demo table (default 700)
  --seed N             seed of the random choices (default: random, printed)

Exit status: 0 when nothing failed, 1 when something did, 2 when the campaign
could not run.
)";

// Accepts text only when all of it is a base-10 whole number within [low, high]. errno catches
// overflow, *end rejects trailing text, and end == text rejects an empty string. For example,
// "0x10" stops at 'x' and fails. On false, value is left untouched.
bool Number(const char* text, long long low, long long high, long long& value) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno || !end || *end || end == text || v < low || v > high) return false;
    value = v;
    return true;
}

// Reports the -fsanitize= list from the first line of the build's CMake cache that starts with
// "CMAKE_CXX_FLAGS:". A line ending "-O1 -fsanitize=address,undefined -g" gives
// "address,undefined". It gives "none" when that line has no such flag, and "unknown" when the
// cache is missing or has no such line.
std::string Sanitizers(const std::string& build) {
    std::ifstream cache(build + "/CMakeCache.txt");
    std::string line;
    while (std::getline(cache, line)) {
        if (line.rfind("CMAKE_CXX_FLAGS:", 0) != 0) continue;
        const auto at = line.find("-fsanitize=");
        if (at == std::string::npos) return "none";
        // Skips the 11 characters of "-fsanitize=", then keeps the text up to the next space, or
        // to the end of the line.
        const std::string list = line.substr(at + 11);
        return list.substr(0, list.find(' '));
    }
    return "unknown";
}

// Makes the parts' Wine prefixes (once per build) and starts each one's
// wineserver on the part's display, before anything is timed.
bool PrepareWine(Campaign& c, const std::string& tablesDisplay, const std::string& bitmapsDisplay) {
    // The command-line part has no display, so its Wine program runs with an empty one.
    const std::vector<std::pair<std::string, std::string>> parts = {
        {"tables", tablesDisplay}, {"bitmaps", bitmapsDisplay}, {"cli", ""}};
    // The first part whose Wine program does not exit with 0 ends the loop with false. The parts
    // after it are then never prepared, and main removes tmpRoot and exits with 2.
    for (const auto& [part, display] : parts) {
        c.Event("starting Wine in " + c.WinePrefix(part), true);
        const std::string folder = c.NewFolder("wine-" + part);
        const auto r = quorvel::e2e::RunCommand(
            c.Launch(part, {c.programs.windowOps, "windows", "QuorvelMainForm"}),
            c.ChildEnv(display, folder), std::chrono::seconds(300));
        // The scratch folder goes whether or not the program succeeded; only the exit status and
        // its output are kept for the message.
        c.RemoveFolder(folder);
        if (r.exitCode != 0) {
            std::cerr << "quorvel-faults: Wine did not start in " << c.WinePrefix(part) << ":\n"
                      << r.out << r.err;
            return false;
        }
    }
    return true;
}

// Ends the parts' wineservers, which would otherwise outlive their X servers.
void EndWine(Campaign& c) {
    // Each prefix's wineserver is told to end with the same WINEPREFIX and TMPDIR that were used
    // to reach it. The results are not checked, and each call is allowed 30 s.
    for (const char* part : {"tables", "bitmaps", "cli"})
        quorvel::e2e::RunCommand(
            {"wineserver", "-k"},
            quorvel::e2e::ChildEnvironment(
                {}, {"WINEPREFIX=" + c.WinePrefix(part), "TMPDIR=" + c.WineTmp()}),
            std::chrono::seconds(30));
}

// Only asks the running parts to stop. The report then marks the run INTERRUPTED and the verdict
// fails with "interrupted".
extern "C" void OnInterrupt(int) {
    RequestStop();
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    std::optional<long long> cycles, ops, rounds, cliRuns, evalLines;
    bool seeded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Reads the option's value from the next argument and consumes it. A missing, malformed or
        // out-of-range value prints the allowed range and exits with 2 at once.
        auto value = [&](long long low, long long high) -> long long {
            long long v = 0;
            if (i + 1 >= argc || !Number(argv[i + 1], low, high, v)) {
                std::cerr << "quorvel-faults: " << a << " wants a whole number from " << low
                          << " to " << high << "\n";
                std::exit(2);
            }
            ++i;
            return v;
        };
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--build" && i + 1 < argc) {
            o.build = argv[++i];
        } else if (a == "--windows" && i + 1 < argc) {
            o.windows = argv[++i];
        } else if (a == "--out" && i + 1 < argc) {
            o.out = argv[++i];
        } else if (a == "--short") {
            o.shortRun = true;
        } else if (a == "--cycles") {
            cycles = value(0, 1000000);
        } else if (a == "--window-ops") {
            ops = value(0, 1000000);
        } else if (a == "--bitmap-rounds") {
            rounds = value(0, 10000);
        } else if (a == "--cli-runs") {
            cliRuns = value(0, 100000000);
        } else if (a == "--eval-lines") {
            evalLines = value(0, 1000000000);
        } else if (a == "--step-ms") {
            o.stepMs = static_cast<int>(value(10, 60000));
        } else if (a == "--seed") {
            o.seed = static_cast<std::uint32_t>(value(0, 0xFFFFFFFFLL));
            seeded = true;
        } else {
            std::cerr << "quorvel-faults: unknown argument '" << a << "'\n" << kUsage;
            return 2;
        }
    }
    // Counts given explicitly are applied after the --short figures. So "--cycles 20 --short"
    // still runs 20 cycles with the other short counts.
    if (o.shortRun) {
        o.cycles = 6;
        o.windowOps = 4;
        o.bitmapRounds = 1;
        o.cliRuns = 150;
        o.evalLines = 20000;
    }
    // The upper bounds given to value() keep each count within int before the cast.
    if (cycles) o.cycles = static_cast<int>(*cycles);
    if (ops) o.windowOps = static_cast<int>(*ops);
    if (rounds) o.bitmapRounds = static_cast<int>(*rounds);
    if (cliRuns) o.cliRuns = static_cast<int>(*cliRuns);
    if (evalLines) o.evalLines = *evalLines;
    // Window operations are made on the tables of the cycles.
    if (o.cycles == 0) o.windowOps = 0;
    // A seed drawn here is printed in the banner and the report, so a run can be repeated with
    // --seed.
    if (!seeded) o.seed = std::random_device{}();
    if (o.build.empty()) {
        std::cerr << "quorvel-faults: --build DIR is needed\n" << kUsage;
        return 2;
    }
    // Makes a path absolute and normal and drops trailing slashes, so the program paths built from
    // it below have no doubled slash; "/x/./build/" becomes "/x/build". The size check keeps "/"
    // as it is.
    auto folder = [](std::string path) {
        path = fs::absolute(path).lexically_normal().string();
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        return path;
    };
    o.build = folder(o.build);
    if (!o.windows.empty()) o.windows = folder(o.windows);

    // referenceCalc always comes from the native build. The other programs come from the Windows
    // build when --windows is given, with ".exe" added.
    Programs p;
    p.referenceCalc = o.build + "/tools/quorvel-calc/quorvel-calc";
    const std::string programs = o.windows.empty() ? o.build : o.windows;
    const std::string exe = o.windows.empty() ? "" : ".exe";
    p.quorvel = programs + (o.windows.empty() ? "/src/ui/qt/quorvel" : "/src/ui/win32/quorvel.exe");
    p.calc = programs + "/tools/quorvel-calc/quorvel-calc" + exe;
    p.demo = programs + "/tools/demo-table/quorvel-demo-table" + exe;
    p.demoImages = programs + "/tools/demo-table/PartyPoker/Images";
    std::vector<std::string> needed = {p.quorvel, p.calc, p.demo, p.referenceCalc};
    if (!o.windows.empty()) {
        p.wineRun = QUORVEL_SOURCE_DIR "/cmake/wine-run.sh";
        p.windowOps = o.windows + "/bench/faults/quorvel-window-ops.exe";
        needed.push_back(p.windowOps);
    }
    // Every program needed must exist before anything starts, or the run exits with 2.
    for (const auto& program : needed) {
        // Windows programs need not be executable files to Linux.
        if (access(program.c_str(),
                   o.windows.empty() || program == p.referenceCalc ? X_OK : R_OK) != 0) {
            std::cerr << "quorvel-faults: " << program << " is missing; build it first\n";
            return 2;
        }
    }
    if (!fs::is_directory(p.demoImages)) {
        std::cerr << "quorvel-faults: no deck at " << p.demoImages << "\n";
        return 2;
    }

    // Without --out, the logs go to a new private folder under /tmp whose random suffix mkdtemp
    // fills in.
    if (o.out.empty()) {
        char pattern[] = "/tmp/quorvel-faults-log.XXXXXX";
        if (!mkdtemp(pattern)) {
            std::cerr << "quorvel-faults: cannot make a folder for the logs\n";
            return 2;
        }
        o.out = pattern;
    }
    std::error_code ec;
    // An existing folder is not an error here. ec is checked together with mkdtemp below, so
    // either failure exits with 2.
    fs::create_directories(o.out, ec);
    o.out = fs::absolute(o.out).string();
    // The temporary root is separate from the logs. From here on, every exit path removes it.
    char tmpPattern[] = "/tmp/quorvel-faults.XXXXXX";
    if (ec || !mkdtemp(tmpPattern)) {
        std::cerr << "quorvel-faults: cannot make " << o.out << " or a temporary folder\n";
        return 2;
    }
    // Children run as another user reach their folders through it.
    chmod(tmpPattern, 0755);
    const std::string tmpRoot = tmpPattern;
    p.demoCopy = tmpRoot + "/quorvel-demo-table" + exe;
    // The demo table runs from a copy inside tmpRoot. A failed copy removes tmpRoot and exits with
    // 2.
    fs::copy_file(p.demo, p.demoCopy, ec);
    if (ec) {
        std::cerr << "quorvel-faults: cannot copy " << p.demo << ": " << ec.message() << "\n";
        fs::remove_all(tmpRoot, ec);
        return 2;
    }

    signal(SIGINT, OnInterrupt);
    signal(SIGTERM, OnInterrupt);
    // With SIGPIPE ignored, writing to a child that has already exited fails as an error instead
    // of killing the whole campaign.
    signal(SIGPIPE, SIG_IGN);

    Campaign c(o, p, tmpRoot);
    const std::string sanitizers = o.windows.empty() ? Sanitizers(o.build) : "none";
    const std::string underTest =
        o.windows.empty() ? "build " + o.build : "Windows build " + o.windows + " under Wine";
    std::cout << "quorvel-faults: " << underTest << " (sanitizers: " << sanitizers << "), seed "
              << o.seed << "\n"
              << "quorvel-faults: " << o.cycles << " cycles, " << o.windowOps
              << " window operations, " << o.bitmapRounds << " rounds of damaged pictures, "
              << o.cliRuns << " command-line runs, " << o.evalLines << " --eval lines\n"
              << "quorvel-faults: logs in " << o.out << std::endl;

    // This status is only returned at the end; earlier exits return their own 2.
    int status = 2;
    {
        // One X server for the window, one for the damaged pictures: a table
        // with broken pictures on the window's display would end it.
        quorvel::e2e::Xvfb tablesX, bitmapsX;
        // Both X servers live only inside this block, so they go out of scope before tmpRoot is
        // removed and the report is written.
        if (!tablesX.Ready() || !bitmapsX.Ready()) {
            std::cerr << "quorvel-faults: Xvfb did not start\n";
            fs::remove_all(tmpRoot, ec);
            return 2;
        }
        if (c.UnderWine() && !PrepareWine(c, tablesX.Display(), bitmapsX.Display())) {
            fs::remove_all(tmpRoot, ec);
            return 2;
        }
        // Each part runs in its own thread. An exception from a part becomes a setup failure and a
        // finding instead of reaching std::thread, where it would terminate the process. The other
        // parts keep running.
        auto guarded = [&c](const char* part, auto&& body) {
            return std::thread([&c, part, body] {
                try {
                    body();
                } catch (const std::exception& e) {
                    c.counts.Add("setup failures");
                    c.Finding(std::string(part) + " stopped: " + e.what());
                }
            });
        };
        std::thread tables = guarded("table cycles", [&] { RunTableCycles(c, tablesX.Display()); });
        std::thread bitmaps =
            guarded("damaged pictures", [&] { RunDamagedBitmaps(c, bitmapsX.Display()); });
        std::thread cli = guarded("command-line runs", [&] { RunCommandLine(c); });
        // All three parts are joined before Wine is ended and the Xvfb output is read, so nothing
        // still uses a server that is being shut down.
        tables.join();
        bitmaps.join();
        cli.join();
        if (c.UnderWine()) EndWine(c);
        // Each X server's standard error is scanned like the programs' output and saved as
        // xvfb-tables.log or xvfb-bitmaps.log in the log folder.
        for (auto* x : {&tablesX, &bitmapsX}) {
            if (auto* server = x->Server()) {
                const auto lines = Texts(server->Err().Lines());
                c.ScanOutput("Xvfb " + x->Display(), lines);
                std::ofstream log(o.out + "/xvfb-" + (x == &tablesX ? "tables" : "bitmaps") +
                                  ".log");
                for (const auto& l : lines) log << l << "\n";
            }
        }
    }
    fs::remove_all(tmpRoot, ec);

    const Counts& n = c.counts;
    const long long seconds =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - c.t0).count();
    const long long bitmapRuns = n.Get("damaged-bitmap runs");
    // A run counts as failed unless it gave the right message. For example, 8 runs with 7 right
    // gives 1 failure.
    const long long bitmapFailures = bitmapRuns - n.Get("damaged-bitmap messages right");
    const long long rssStart = n.Get("Quorvel VmRSS at start (KiB)");
    const long long rssEnd = n.Get("Quorvel VmRSS at the end (KiB)");

    std::ostringstream r;
    r << "Quorvel fault campaign: " << underTest << " (sanitizers: " << sanitizers << "), seed "
      << o.seed << ", " << seconds << " s" << (Stopping() ? ", INTERRUPTED" : "") << "\n";
    // Writes "label: value", adding "  (note)" only when a note is given.
    auto line = [&](const std::string& label, long long value, const std::string& note = "") {
        r << label << ": " << value << (note.empty() ? "" : "  (" + note + ")") << "\n";
    };
    line("table cycles", n.Get("table cycles"));
    line("tables ended by SIGKILL", n.Get("ended by SIGKILL"));
    line("tables ended by SIGTERM", n.Get("ended by SIGTERM"));
    line("tables ended by closing their window", n.Get("ended by closing"));
    line("tables ended 0-60 ms after a cards pass began",
         n.Get("ended 0-60 ms after a pass began"));
    line("attaches", n.Get("attaches"));
    line("tables not attached within 6 s", n.Get("tables not attached"));
    line("tables not attached that had the window id of the table before",
         n.Get("tables not attached, window id of the table before"));
    line("new tables with the window id of the table before", n.Get("window ids reused"));
    line("tables that did not start", n.Get("tables that did not start"));
    line("window operations", n.Get("window operations"));
    for (const auto& [name, value] : n.StartingWith("window operations: ")) line(name, value);
    line("damaged-bitmap runs", bitmapRuns);
    line("damaged-bitmap runs with the right message", n.Get("damaged-bitmap messages right"));
    line("damaged-bitmap failures", bitmapFailures);
    // Only the kinds of damaged-bitmap failure that occurred get a line of their own.
    for (const char* what : {"wrong cause", "other file named", "no message", "wrong status",
                             "hangs", "crashes", "no table", "setup failed"})
        if (n.Get(std::string("damaged-bitmap runs: ") + what))
            line(std::string("damaged-bitmap failures: ") + what,
                 n.Get(std::string("damaged-bitmap runs: ") + what));
    if (n.Get("damaged-bitmap runs skipped"))
        line("damaged-bitmap runs skipped", n.Get("damaged-bitmap runs skipped"));
    line("command-line runs", n.Get("command-line runs"));
    line("eval lines", n.Get("eval lines"),
         std::to_string(n.Get("eval runs")) + " quorvel-calc --eval runs");
    if (c.UnderWine())
        line("command-line runs still following at the time allowed (--follow)",
             n.Get("command-line runs still following"));
    line("command-line bad exits", n.Get("command-line bad exits"));
    line("command-line wrong results", n.Get("command-line wrong results"));
    line("views", n.Get("views"));
    line("settled views judged", n.Get("settled views judged"));
    line("stages judged", n.Get("stages judged"));
    line("misreads", n.Get("misreads"));
    for (const char* kind : {kCardsNotDealt, kOtherFigures, kOtherStage})
        line(std::string("misreads: ") + kind, n.Get(std::string("misreads: ") + kind));
    line("crashes", n.Get("crashes"));
    line("sanitizer reports", n.Get("sanitizer reports"));
    line("X errors", n.Get("X errors"));
    if (c.UnderWine()) line("unhandled exceptions", n.Get("unhandled exceptions"));
    line("hangs", n.Get("hangs"));
    line("Quorvel runs", n.Get("Quorvel runs"));
    line("Quorvel ended by itself", n.Get("Quorvel ended by itself"));
    line("message boxes closed", n.Get("message boxes closed"));
    line("setup failures", n.Get("setup failures"));
    line("Quorvel VmRSS at start (KiB)", rssStart);
    // The note gives the change in KiB with its sign: 50000 then 52000 gives "+2000 KiB", and a
    // fall keeps the minus from to_string. When either figure is 0, the note reads "not measured".
    line("Quorvel VmRSS at the end (KiB)", rssEnd,
         rssStart > 0 && rssEnd > 0
             ? (rssEnd >= rssStart ? "+" : "") + std::to_string(rssEnd - rssStart) + " KiB" +
                   (n.Get("Quorvel runs") > 1 ? ", over several runs" : "")
             : "not measured");

    std::vector<std::string> failed;
    // Only counts above zero enter the verdict. Each is written as "label value".
    auto fail = [&](const std::string& label, long long value) {
        if (value > 0) failed.push_back(label + " " + std::to_string(value));
    };
    fail("crashes", n.Get("crashes"));
    fail("sanitizer reports", n.Get("sanitizer reports"));
    fail("X errors", n.Get("X errors"));
    fail("unhandled exceptions", n.Get("unhandled exceptions"));
    fail("misreads", n.Get("misreads"));
    fail("damaged-bitmap failures", bitmapFailures);
    fail("command-line bad exits", n.Get("command-line bad exits"));
    fail("command-line wrong results", n.Get("command-line wrong results"));
    fail("hangs", n.Get("hangs"));
    fail("Quorvel ended by itself", n.Get("Quorvel ended by itself"));
    fail("tables not attached", n.Get("tables not attached"));
    fail("tables that did not start", n.Get("tables that did not start"));
    fail("setup failures", n.Get("setup failures"));
    // A run with at least 3 table cycles must judge at least one stage. Otherwise the judging
    // itself is taken as not having worked.
    if (n.Get("table cycles") >= 3 && n.Get("stages judged") == 0)
        failed.push_back("no stage judged");
    if (Stopping()) failed.push_back("interrupted");
    // The verdict reads "PASS" or lists the failures, for example "FAIL: misreads 2, hangs 1".
    std::string verdict = failed.empty() ? "PASS" : "FAIL:";
    for (std::size_t i = 0; i < failed.size(); ++i) verdict += (i ? ", " : " ") + failed[i];
    r << "verdict: " << verdict << "\n";
    if (!failed.empty()) r << "details: " << o.out << "/findings.log\n";

    std::cout << "\n" << r.str();
    // The same report goes to the terminal and to report.txt in the log folder; a failed write is
    // not detected.
    std::ofstream(o.out + "/report.txt") << r.str();
    // The exit status is 0 only when the verdict passed; any listed failure gives 1.
    status = failed.empty() ? 0 : 1;
    return status;
}
