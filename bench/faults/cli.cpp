/*
 * Fuzzes quorvel-calc's command line. CommandLine::Run first makes cliRuns runs with random
 * arguments, standard input from /dev/null and no display. It then feeds options.evalLines
 * generated lines to --eval, in chunks of at most 50000. Each run gets a fresh folder from the
 * campaign, and the previous one is removed first, so only one exists at a time. RunToFiles spawns
 * and times the child. Judge turns its status and standard error into counts and findings, and
 * Keep saves the output of a failed run under out/cli.
 */
#include "cli.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace quorvel::faults {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// ended stays false both when the child was killed at the timeout and when it could not be
// spawned; status then holds no exit code.
struct RunResult {
    bool ended = false;
    int status = 0;
};

// Runs argv in folder with standard input from inPath and the output to files;
// the child is killed when it outlives the timeout.
RunResult RunToFiles(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::string& folder, const std::string& inPath,
                     const std::string& outPath, const std::string& errPath,
                     Clock::duration timeout) {
    RunResult result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions replace descriptors 0, 1 and 2 in the child only, so the child's output never
    // reaches this process's console.
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // posix_spawn_file_actions_addchdir_np is a glibc extension: the child starts in folder, where
    // its out/err paths and relative files resolve.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn, not posix_spawnp, so argv[0] must be a path; PATH is not searched.
    const int error =
        posix_spawn(&pid, argv.at(0).c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // A failed spawn returns ended false, which Judge reports as a run still going after its time.
    if (error != 0) return result;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        // Polling with WNOHANG every 2 ms, instead of a blocking wait, lets the loop notice the
        // deadline.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            result.ended = true;
            result.status = status;
            return result;
        }
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(2ms);
    }
    // The blocking waitpid reaps the killed child so no zombie remains; result.status then records
    // SIGKILL, but ended stays false.
    kill(pid, SIGKILL);
    waitpid(pid, &result.status, 0);
    return result;
}

// The lines of a file; with crlf, a Windows program's text-mode output, the
// CR before each LF goes too.
std::vector<std::string> ReadLines(const std::string& path, bool crlf = false) {
    // Binary mode keeps CRs, so that only crlf decides whether Chomp removes them.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(crlf ? Chomp(l) : l);
    return lines;
}

// An argument or line as C would write it, for the logs.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text.substr(0, 300)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    if (text.size() > 300) out += "...(" + std::to_string(text.size()) + " bytes)";
    return out + "\"";
}

constexpr std::string_view kRanks = "A23456789TJQK";
constexpr std::string_view kSuits = "cdhs";

// quorvel-calc's reading of one card: a rank (case aside) and a suit.
bool ValidCard(std::string_view t) {
    if (t.size() == 3) {
        if (t[0] != '1' || t[1] != '0') return false;
    } else if (t.size() == 2) {
        char r = t[0];
        if (r >= 'a' && r <= 'z') r = static_cast<char>(r - 'a' + 'A');
        if (kRanks.find(r) == std::string_view::npos) return false;
    } else {
        return false;
    }
    char s = t.back();
    if (s >= 'A' && s <= 'Z') s = static_cast<char>(s - 'A' + 'a');
    return kSuits.find(s) != std::string_view::npos;
}

// An --eval line is good when it holds at most 7 tokens, all cards; tokens
// are separated by blanks, tabs and carriage returns.
bool GoodEvalLine(const std::string& line) {
    int count = 0;
    std::size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    for (;;) {
        while (i < line.size() && blank(line[i])) ++i;
        if (i >= line.size()) return true;
        std::size_t j = i;
        while (j < line.size() && !blank(line[j])) ++j;
        if (!ValidCard(std::string_view(line).substr(i, j - i)) || ++count > 7) return false;
        i = j;
    }
}

// True for exactly six all-digit words with no double space: "1 2 3 4 5 6" passes, while "1  2 3 4
// 5 6", "-1 2 3 4 5 6" and five numbers fail. Tabs split words here but are not caught by the
// double-space test.
bool SixNumbers(const std::string& line) {
    std::istringstream in(line);
    int n = 0;
    for (std::string word; in >> word; ++n)
        if (word.empty() || !std::all_of(word.begin(), word.end(), ::isdigit)) return false;
    return n == 6 && line.find("  ") == std::string::npos;
}

class CommandLine {
  public:
    // Rng(3) gives the command-line part its own stream from the campaign seed, so the same seed
    // repeats the same runs.
    explicit CommandLine(Campaign& campaign) : c_(campaign), rng_(campaign.Rng(3)) {
        fs::create_directories(c_.options.out + "/cli");
    }

    // /dev/null is standard input for every argument run.
    void Run() {
        devNull_ = "/dev/null";
        const int runs = c_.options.cliRuns;
        // Progress goes to the console every 500 runs. Stopping ends the loop between runs, not
        // during one.
        for (int i = 1; i <= runs && !Stopping(); ++i) {
            ArgumentRun(i);
            if (i % 500 == 0)
                c_.Event("command-line runs: " + std::to_string(i) + " of " + std::to_string(runs),
                         true);
        }
        long long left = c_.options.evalLines;
        for (int chunk = 1; left > 0 && !Stopping(); ++chunk) {
            // An evalLines of 120000 gives chunks of 50000, 50000 and 20000 lines, each its own
            // run and folder.
            const long long lines = std::min<long long>(left, 50000);
            EvalRun(chunk, lines);
            left -= lines;
        }
        // The empty name only removes the last run's folder.
        NewFolder("");
    }

  private:
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    double Chance() { return std::uniform_real_distribution<double>(0, 1)(rng_); }

    // The last run's folder goes; a new one comes unless name is empty.
    void NewFolder(const std::string& name) {
        if (!folder_.empty()) c_.RemoveFolder(folder_);
        folder_ = name.empty() ? std::string() : c_.NewFolder(name);
    }

    // One card in ten is a "10" card; the rest may have the rank lowered or the suit raised, to
    // exercise case-blind reading.
    std::string Card() {
        if (Chance() < 0.1) return "10" + std::string(1, kSuits[Uniform(0, 3)]);
        std::string card = {kRanks[Uniform(0, 12)], kSuits[Uniform(0, 3)]};
        if (Chance() < 0.1) card[0] = static_cast<char>(std::tolower(card[0]));
        if (Chance() < 0.1) card[1] = static_cast<char>(std::toupper(card[1]));
        return card;
    }

    // What quorvel-calc takes for the card's identity, to keep a hand's cards apart.
    static std::string Identity(const std::string& card) {
        std::string id = card.size() == 3 ? "T" : std::string(1, card[0]);
        id[0] = static_cast<char>(std::toupper(id[0]));
        return id + static_cast<char>(std::tolower(card.back()));
    }

    std::string OddBytes(int low, int high) {
        std::string text(static_cast<std::size_t>(Uniform(low, high)), ' ');
        for (char& ch : text) ch = static_cast<char>(Uniform(1, 255));
        return text;
    }

    // Three in ten are random bytes. The rest come from near-misses: wrong lengths, letters that
    // look like digits, a Unicode letter or suit sign, stray punctuation or blanks.
    std::string NotACard() {
        static const std::vector<std::string> near = {
            "1h",   "11s", "Ax",  "ZZ",  "A",         "Ahh",           "0c", "",     "10",
            "1Oh",  "-Ah", "A h", "Kd,", "\xc3\x84h", "Q\xe2\x99\xa0", "T",  "10hs", "ah ",
            "\tAh", "Jj",  "9",   "+2c"};
        if (Chance() < 0.3) return OddBytes(1, 12);
        return near[static_cast<std::size_t>(Uniform(0, static_cast<int>(near.size()) - 1))];
    }

    std::string Option() {
        static const std::vector<std::string> options = {
            "--turn", "--json", "--eval", "--follow", "--follow-seconds", "--help", "-h",
            "--",     "-",      "-x",     "--JSON",   "--turn=1",         "---",    "--bogus"};
        return options[static_cast<std::size_t>(Uniform(0, static_cast<int>(options.size()) - 1))];
    }

    std::string Seconds() {
        static const std::vector<std::string> values = {
            "0",   "1.5",        "-1", "1e400", "nan", "inf", "0x10", "",
            "1e9", "1000000001", " 2", "0.001", "1,5", "-0",  "+1",   "9999999999999999999999"};
        return values[static_cast<std::size_t>(Uniform(0, static_cast<int>(values.size()) - 1))];
    }

    // One run with random arguments; expected is the status when it is known.
    void ArgumentRun(int number) {
        // Hands get a known status; mixed runs only get one when an unknown option leads.
        std::vector<std::string> args;
        std::optional<int> expected;
        const double kind = Chance();
        if (kind < 0.35) {
            // A hand: distinct cards, maybe --turn and --json.
            const int counts[] = {0, 1, 2, 2, 3, 4, 5, 5, 6, 6, 7, 7, 8};
            // The table weights hand sizes from 0 to 8, with 2, 5, 6 and 7 cards drawn twice as
            // often.
            const int n = counts[Uniform(0, 12)];
            std::set<std::string> seen;
            // Duplicates by Identity are drawn again; with 52 identities and at most 8 cards, the
            // loop always ends.
            while (static_cast<int>(args.size()) < n) {
                const std::string card = Card();
                if (seen.insert(Identity(card)).second) args.push_back(card);
            }
            // Uniform(0, n) may pick n, which puts --turn at the end; args.size() equals n here.
            if (Chance() < 0.4) args.insert(args.begin() + Uniform(0, n), "--turn");
            if (Chance() < 0.4)
                args.insert(args.begin() + Uniform(0, static_cast<int>(args.size())), "--json");
            // No cards expect status 2, a hand of 2, 5, 6 or 7 cards expects 0, and any other size
            // expects 1: three cards give 1.
            expected = n == 0 ? 2 : (n == 2 || n == 5 || n == 6 || n == 7) ? 0 : 1;
        } else {
            const int n = Uniform(0, 9);
            for (int i = 0; i < n; ++i) {
                const double what = Chance();
                if (what < 0.35)
                    args.push_back(Card());
                else if (what < 0.55)
                    args.push_back(NotACard());
                else if (what < 0.8)
                    args.push_back(Option());
                else if (what < 0.9)
                    args.push_back(Seconds());
                else if (what < 0.97)
                    args.push_back(OddBytes(1, 40));
                else
                    // A Windows command line holds at most 32767 characters.
                    args.push_back(std::string(
                        static_cast<std::size_t>(Uniform(1000, c_.UnderWine() ? 8000 : 100000)),
                        "Ah10c"[Uniform(0, 4)]));
            }
            // Only reached when kind is at least 0.35, so about 15% of all runs lead with the
            // unknown option.
            if (kind > 0.85) {
                // An unknown option before anything else ends the run at once.
                args.insert(args.begin(), "--no-such-option");
                expected = 2;
            }
        }
        std::vector<std::string> argv = {c_.programs.calc};
        argv.insert(argv.end(), args.begin(), args.end());
        argv = c_.Launch("cli", argv);
        // Each run in a folder of its own, its output beside it.
        NewFolder("cli-" + std::to_string(number));
        const std::string out = folder_ + "/out", err = folder_ + "/err";
        // Windows always has a desktop: there --follow looks for tables until
        // it is stopped, where Linux without a display ends at once.
        const bool mayFollow =
            c_.UnderWine() && std::find(args.begin(), args.end(), "--follow") != args.end();
        const RunResult r = RunToFiles(argv, c_.ChildEnv("", folder_), folder_, devNull_, out, err,
                                       mayFollow ? 10s : 120s);
        c_.counts.Add("command-line runs");
        std::string call = "quorvel-calc";
        for (const auto& a : args) call += " " + Quoted(a);
        // Following, as its first view shows, and stopped at the time allowed.
        if (mayFollow && !r.ended && !ReadLines(out, true).empty() &&
            ReadLines(out, true).front().rfind("{\"hand\"", 0) == 0) {
            c_.counts.Add("command-line runs still following");
            return;
        }
        Judge("command-line run " + std::to_string(number), call, r, expected, out, err);
    }

    // good is set from the finished line by GoodEvalLine, not from the branch that built it.
    std::string EvalLine(bool& good) {
        const double kind = Chance();
        std::string line;
        auto gap = [&] {
            static const char blanks[] = {' ', '\t', '\r'};
            std::string g;
            for (int i = Uniform(1, 3); i > 0; --i) g += blanks[Uniform(0, 2)];
            return g;
        };
        if (kind < 0.6) {
            const int n = Uniform(0, 7);
            if (Chance() < 0.2) line += gap();
            for (int i = 0; i < n; ++i) line += (i ? gap() : "") + Card();
            // Spoiling adds either a near-miss or two more cards. Two extra cards on a hand of up
            // to five still make a good line, and a near-miss such as "ah " still reads as a card,
            // which is why good is computed afterwards.
            if (kind < 0.45 && n > 0) {
                // Spoilt: a bad token somewhere, or an eighth card.
                const std::string bad = Chance() < 0.7 ? NotACard() : Card() + " " + Card();
                line += gap() + bad;
            }
            if (Chance() < 0.2) line += gap();
        } else if (kind < 0.9) {
            line = OddBytes(0, 120);
        } else if (kind < 0.97) {
            for (int i = Uniform(0, 3); i > 0; --i) line += Card() + " ";
            // A single repeated character from "Ah 10c\t", from 100 to 20000 times, makes either
            // one huge bad token or a long run of blanks after the cards.
            line += std::string(static_cast<std::size_t>(Uniform(100, 20000)),
                                "Ah 10c\t"[Uniform(0, 6)]);
        } else {
            // Up to five NUL bytes, or an empty line.
            line.assign(static_cast<std::size_t>(Uniform(0, 5)), '\0');
        }
        // One line: a newline among the odd bytes would make two.
        std::replace(line.begin(), line.end(), '\n', ' ');
        good = GoodEvalLine(line);
        return line;
    }

    // The input file is closed at the end of its block before the child starts, so the child reads
    // every line.
    void EvalRun(int number, long long count) {
        NewFolder("eval-" + std::to_string(number));
        const std::string in = folder_ + "/in", out = folder_ + "/out", err = folder_ + "/err";
        std::vector<bool> good;
        good.reserve(static_cast<std::size_t>(count));
        {
            std::ofstream input(in, std::ios::binary);
            for (long long i = 0; i < count; ++i) {
                bool ok = false;
                input << EvalLine(ok) << '\n';
                good.push_back(ok);
            }
        }
        const RunResult r = RunToFiles(c_.Launch("cli", {c_.programs.calc, "--eval"}),
                                       c_.ChildEnv("", folder_), folder_, in, out, err, 600s);
        c_.counts.Add("eval runs");
        c_.counts.Add("eval lines", count);
        const bool anyBad = std::find(good.begin(), good.end(), false) != good.end();
        const std::string name = "eval run " + std::to_string(number);
        // The expected status is 1 when any line is bad and 0 otherwise; if Judge fails the run,
        // its answers are not checked.
        if (!Judge(name, "quorvel-calc --eval < " + std::to_string(count) + " lines", r,
                   anyBad ? 1 : 0, out, err))
            return;
        // One answer a line: "error" for a bad line, the six numbers for a good one.
        const auto answers = ReadLines(out, c_.UnderWine());
        std::string wrong;
        // With a different number of answers, the line-by-line check is skipped and only the
        // counts are reported.
        if (answers.size() != good.size())
            wrong = std::to_string(answers.size()) + " answers to " + std::to_string(good.size()) +
                    " lines";
        std::vector<std::string> inputs;
        // Only the first wrong answer is reported. The input is read back from the file only then,
        // so a clean run never loads it twice.
        for (std::size_t i = 0; wrong.empty() && i < answers.size(); ++i) {
            const bool ok = good[i] ? SixNumbers(answers[i]) : answers[i] == "error";
            if (!ok) {
                if (inputs.empty()) inputs = ReadLines(in);
                wrong = "line " + std::to_string(i + 1) + " " + Quoted(inputs[i]) + " (" +
                        (good[i] ? "good" : "bad") + ") got " + Quoted(answers[i]);
            }
        }
        // Each bad line must be named once on standard error, by a line starting "quorvel-calc:
        // line ".
        long reported = 0;
        for (const auto& l : ReadLines(err, c_.UnderWine()))
            if (l.rfind("quorvel-calc: line ", 0) == 0) ++reported;
        const long bad = std::count(good.begin(), good.end(), false);
        if (wrong.empty() && reported != bad)
            wrong = std::to_string(reported) + " lines named on standard error for " +
                    std::to_string(bad) + " bad lines";
        if (!wrong.empty()) {
            c_.counts.Add("command-line wrong results");
            // The input is copied to out/cli under the run's name, since its folder is removed by
            // the next run.
            const std::string keep = c_.options.out + "/cli/" + name + ".in";
            std::error_code ec;
            fs::copy_file(in, keep, fs::copy_options::overwrite_existing, ec);
            c_.Finding(name + ": " + wrong + " (input kept in " + keep + ")");
        }
    }

    // The status and the sanitizers; false when the run failed that far.
    bool Judge(const std::string& name, const std::string& call, const RunResult& r,
               std::optional<int> expected, const std::string& out, const std::string& err) {
        // Standard error is scanned first, so sanitizer reports are counted even for a run that
        // hangs or crashes.
        const auto errLines = ReadLines(err, c_.UnderWine());
        const bool clean = c_.ScanOutput(name + ": " + call.substr(0, 400), errLines);
        if (!r.ended) {
            c_.counts.Add("command-line bad exits");
            c_.counts.Add("hangs");
            c_.Finding(name + ": still running after the time allowed: " + call.substr(0, 400));
            return false;
        }
        // sentSignal 0 because a run that was killed has already returned as a hang above.
        if (!c_.CheckExit(name + ": " + call.substr(0, 400), r.status, 0)) {
            c_.counts.Add("command-line bad exits");
            Keep(name, call, out, err);
            return false;
        }
        const int status = WEXITSTATUS(r.status);
        // Status 2 is the highest the runs expect (a usage error); under Wine, CheckExit has
        // already failed any status above 2.
        if (status > 2) {
            c_.counts.Add("command-line bad exits");
            c_.Finding(name + ": exit status " + std::to_string(status) + ": " +
                       call.substr(0, 400));
            Keep(name, call, out, err);
            return false;
        }
        if (expected && status != *expected) {
            c_.counts.Add("command-line wrong results");
            c_.Finding(name + ": exit status " + std::to_string(status) + ", not " +
                       std::to_string(*expected) + ": " + call.substr(0, 400));
            Keep(name, call, out, err);
            return false;
        }
        // A clean run with the expected status returns true; one with sanitizer or X output is
        // kept but returns false.
        if (!clean) Keep(name, call, out, err);
        return clean;
    }

    // Writes the command, standard output and standard error into out/cli/<name>.txt, replacing a
    // file of the same name.
    void Keep(const std::string& name, const std::string& call, const std::string& out,
              const std::string& err) {
        auto text = [](const std::string& path) {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
        };
        std::ofstream keep(c_.options.out + "/cli/" + name + ".txt", std::ios::binary);
        keep << call << "\n--- standard output\n"
             << text(out) << "\n--- standard error\n"
             << text(err);
    }

    // c_ must outlive the CommandLine. folder_ names the current run's folder, or is empty once
    // none is left.
    Campaign& c_;
    std::mt19937 rng_;
    std::string folder_, devNull_;
};

} // namespace

// Runs to the end, or until Stopping, on the calling thread.
void RunCommandLine(Campaign& campaign) {
    CommandLine(campaign).Run();
}

} // namespace quorvel::faults
