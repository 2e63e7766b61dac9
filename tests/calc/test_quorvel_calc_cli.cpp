// Runs the quorvel-calc executable as a user would.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace {

struct Result {
    int status;
    std::string out, err;
};

// The program under test: this build's quorvel-calc, or the command in
// QUORVEL_CALC_UNDER_TEST (the Windows build run under Wine, say).
std::string CalcCommand() {
    const char* other = std::getenv("QUORVEL_CALC_UNDER_TEST");
    return other && *other ? other : QUORVEL_CALC_EXE;
}

bool TestingAnotherBuild() {
    return CalcCommand() != QUORVEL_CALC_EXE;
}

// A Windows console program ends its lines with CR LF; the figures are the same.
std::string WithoutCarriageReturns(std::string text) {
    std::string::size_type at = 0;
    while ((at = text.find("\r\n", at)) != std::string::npos) text.erase(at, 1);
    return text;
}

// Runs quorvel-calc with the arguments (and optional standard input) in the C
// locale, with extra environment settings ("NAME=value ...") if given.
Result RunCalc(const std::string& args, const std::string& input = "",
               const std::string& environment = "") {
    // Files of this run alone: CTest runs the cases of this program side by side.
    static int runs = 0;
    const std::string tag = std::to_string(getpid()) + "_" + std::to_string(++runs);
    const std::string in = ::testing::TempDir() + "qc_in_" + tag + ".txt";
    const std::string err = ::testing::TempDir() + "qc_err_" + tag + ".txt";
    std::ofstream(in) << input;
    const std::string cmd = "LC_ALL=C QUORVEL_TRACE= " + environment + " " + CalcCommand() + " " +
                            args + " <" + in + " 2>" + err;
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    {
        std::ifstream e(err);
        r.err.assign(std::istreambuf_iterator<char>(e), {});
    }
    std::remove(in.c_str());
    std::remove(err.c_str());
    if (TestingAnotherBuild()) {
        r.out = WithoutCarriageReturns(r.out);
        r.err = WithoutCarriageReturns(r.err);
    }
    return r;
}

// quorvel-calc on a terminal of its own, as a user at a console runs it.
class Terminal {
  public:
    explicit Terminal(const std::string& args) {
        winsize size{};
        size.ws_row = 60;
        size.ws_col = 132;
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            const std::string cmd = "LC_ALL=C QUORVEL_TRACE= exec " + CalcCommand() + " " + args;
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Terminal() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    bool Started() const { return pid_ > 0; }
    // What it wrote, as text: Wine's console moves the cursor over each blank
    // ("ESC [ 1 C") and hides and shows it around each letter.
    std::string Screen() const {
        std::string text;
        for (std::size_t i = 0; i < screen_.size(); ++i) {
            if (screen_[i] == '\r') continue;
            if (screen_[i] != '\x1b' || i + 1 >= screen_.size() || screen_[i + 1] != '[') {
                text += screen_[i];
                continue;
            }
            std::size_t end = i + 2;
            while (end < screen_.size() && !std::isalpha(static_cast<unsigned char>(screen_[end])))
                ++end;
            if (end < screen_.size() && screen_[end] == 'C') {
                const int n =
                    end > i + 2 ? std::atoi(screen_.substr(i + 2, end - i - 2).c_str()) : 1;
                text.append(static_cast<std::size_t>(n), ' ');
            }
            i = end;
        }
        return text;
    }

    // Reads until text appears (true), or the terminal closes or nothing comes
    // for timeoutMs (false).
    bool ReadUntil(const std::string& text, int timeoutMs) {
        while (Screen().find(text) == std::string::npos)
            if (!ReadSome(timeoutMs)) return false;
        return true;
    }
    // True while the program runs.
    bool Running() {
        if (status_) return false;
        int raw = 0;
        if (waitpid(pid_, &raw, WNOHANG) != pid_) return true;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return false;
    }
    // Its exit status once it has ended, with what it wrote; nothing if it
    // still runs after timeoutMs. (A process it started may hold the terminal
    // open longer.)
    std::optional<int> Finish(int timeoutMs) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Running() && std::chrono::steady_clock::now() < deadline)
            if (!ReadSome(100)) usleep(100000);
        while (ReadSome(100)) {
        }
        return status_;
    }
    void Type(const std::string& keys) {
        EXPECT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

  private:
    bool ReadSome(int timeoutMs) {
        if (closed_) return false;
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        // EIO once the last process on the terminal has gone.
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        screen_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    std::string screen_;
    bool closed_ = false;
    std::optional<int> status_;
};

TEST(QuorvelCalc, JsonAtEachStage) {
    struct Case {
        const char* args;
        const char* json;
    } cases[] = {
        {"--json Ah Kd",
         R"({"hand": "", "info": "Hand 11 of 169", "caption": "   Ah Kd ", "position": "", "grid": [["", "No Pair", "1 Pair", "2 Pairs", "3 of a Kind", "Straight", "Flush", "Full House", "4 of a Kind", "Str. Flush"], ["Outs #", "", "", "", "", "", "", "", "", ""], ["Chance %", "", "", "", "", "", "", "", "", ""], ["Odds 1:", "", "", "", "", "", "", "", "", ""]]})"},
        {"--json --turn Ah Kh 2h 7h 9c",
         R"({"hand": "High Card", "info": "Approx. Hand Value: 55%", "caption": "   Ah Kh 2h 7h 9c ", "position": "Turn Chances", "grid": [["for Turn:", "High Card", "1 Pair", "2 Pairs", "3 of a Kind", "Straight", "Flush", "Full House", "4 of a Kind", "Str. Flush"], ["Outs #", "24", "14", "0", "0", "0", "9", "0", "0", "0"], ["Chance %", "51.1", "29.8", "-", "-", "-", "19.1", "-", "-", "-"], ["Odds 1:", "1.0", "2.4", "-", "-", "-", "4.2", "-", "-", "-"]]})"},
        {"--json Ah Ad 7c 7s 2h 9d Kc",
         R"({"hand": "2 Pairs", "info": "Approx. Hand Value: 90%", "caption": "   Ah Ad 7c 7s 2h 9d Kc ", "position": "River Chances", "grid": [["for River:", "High Card", "1 Pair", "2 Pairs", "3 of a Kind", "Straight", "Flush", "Full House", "4 of a Kind", "Str. Flush"], ["Outs #", "-", "-", "-", "-", "-", "-", "-", "-", "-"], ["Chance %", "0", "0", "100", "0", "0", "0", "0", "0", "0"], ["Odds 1:", "-", "-", "+++", "-", "-", "-", "-", "-", "-"]]})"},
    };
    for (const auto& c : cases) {
        const Result r = RunCalc(c.args);
        EXPECT_EQ(r.status, 0) << c.args << r.err;
        EXPECT_EQ(r.out, std::string(c.json) + "\n") << c.args;
        EXPECT_EQ(r.err, "");
    }
}

TEST(QuorvelCalc, TextTableShowsTheSameFigures) {
    const Result r = RunCalc("Ah Kh Qh 2c 3d");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Caption:     Ah Kh Qh 2c 3d \n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("for River:"), std::string::npos);
    // The lone royal-flush pair: count 1, 0.1 %, odds 1080.0.
    EXPECT_NE(r.out.find("1080.0\n"), std::string::npos) << r.out;
}

TEST(QuorvelCalc, BadInputIsNamedAndFails) {
    struct Case {
        const char* args;
        int status;
        const char* message;
    } cases[] = {
        {"Ah Xd", 1, "bad card 'Xd': unknown rank 'X'"},
        {"Ah Kq", 1, "bad card 'Kq': unknown suit 'q'"},
        {"Ah Kd Ah 7c 8s", 1, "card 'Ah' is given twice"},
        {"Ah Kd 7c", 1, "3 cards given; give 2 (pockets), 5 (flop), 6 (turn) or 7 (river)"},
        {"Ah", 1, "1 card given"},
        {"Ah Kd 2c 3c 4c 5c 6c 7c", 1, "8 cards given"},
        {"", 2, "no cards given"},
        {"--frobnicate Ah Kd", 2, "unknown option '--frobnicate'"},
        {"--follow Ah Kd", 2, "--follow reads the cards off the table"},
        {"--follow --json", 2, "--follow reads the cards off the table"},
        {"--follow --follow-seconds", 2, "--follow-seconds needs a number"},
        {"--follow --follow-seconds -1", 2, "not '-1'"},
        {"--follow --follow-seconds 2,5", 2, "not '2,5'"},
        {"--follow-seconds 3", 2, "--follow-seconds goes with --follow"},
    };
    for (const auto& c : cases) {
        const Result r = RunCalc(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

TEST(QuorvelCalc, OpponentsAddTheEquityLineAndObject) {
    // Heads-up is exact: pocket aces before the flop, from the 169-hand table.
    Result r = RunCalc("--opponents 1 Ah As");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Equity:  85.2% vs 1 (win 84.9%, split 0.5%)\n"), std::string::npos)
        << r.out;
    r = RunCalc("--json --opponents 1 Ah As");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(R"(]], "equity": {"opponents": 1, "equity": 0.852)"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(R"(, "exact": true, "stderr": 0}})"), std::string::npos) << r.out;
    // Against three, a Monte Carlo figure with its standard error; the same
    // cards always give the same figure.
    r = RunCalc("--opponents 3 Ah Kd 7c 8s 9h");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto at = r.out.find("Equity: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
    EXPECT_NE(line.find("% \xC2\xB1 0."), std::string::npos) << line;
    EXPECT_NE(line.find(" vs 3 (win "), std::string::npos) << line;
    EXPECT_EQ(RunCalc("--opponents 3 Ah Kd 7c 8s 9h").out, r.out);
    r = RunCalc("--json --opponents 9 Ah Ad 7c 8s 9h 2c Js");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(R"("equity": {"opponents": 9, "equity": 0.)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(R"(, "exact": false, "stderr": 0.00)"), std::string::npos) << r.out;
    // The rest of the output is what it is without the option.
    const Result plain = RunCalc("Ah Kd 7c 8s 9h");
    std::string without = RunCalc("--opponents 2 Ah Kd 7c 8s 9h").out;
    const auto e = without.find("Equity: ");
    ASSERT_NE(e, std::string::npos);
    without.erase(e, without.find('\n', e) + 1 - e);
    EXPECT_EQ(without, plain.out);
}

TEST(QuorvelCalc, OpponentsOutOfRangeAreAUsageError) {
    for (const char* args : {"--opponents 0 Ah Kd", "--opponents 10 Ah Kd", "--opponents x Ah Kd",
                             "--opponents 2x Ah Kd", "Ah Kd --opponents"}) {
        const Result r = RunCalc(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("--opponents takes a number of opponents from 1 to 9"),
                  std::string::npos)
            << args << ": " << r.err;
        EXPECT_EQ(r.out, "") << args;
    }
    const Result r = RunCalc("--eval --opponents 2", "Ah Kd\n");
    EXPECT_EQ(r.status, 2);
}

TEST(QuorvelCalc, EvalReadsLinesAndKeepsGoingPastBadOnes) {
    const Result r = RunCalc("--eval", "5c 4d 3h 2s Ac Kd 9h\n"
                                       "\n"
                                       "Ah Ah Ah\n"
                                       "Ah Zz\n"
                                       "Kc Kd 7h 7s 4c 4d 2h\r\n"
                                       "2c 3c 4c 5c 6c 7c 8c 9c\n"
                                       "As Ks Qs Js Ts");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "5 5 0 0 0 0\n"
                     "9 0 0 0 0 0\n"
                     "9 14 0 0 0 0\n"
                     "error\n"
                     "7 13 7 4 0 0\n"
                     "error\n"
                     "1 14 0 0 0 0\n");
    EXPECT_NE(r.err.find("line 4: bad card 'Zz'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 6: more than 7 cards"), std::string::npos) << r.err;
}

// Windows reads Ctrl-Z as the end of a text-mode file; to --eval it is one
// more bad byte, and the lines after it are still answered.
TEST(QuorvelCalc, EvalTakesControlBytesAsBadLinesNotTheEnd) {
    static const char kInput[] = "Ah Kd\n"
                                 "\x1a\n"
                                 "Ah \x1a Kd\n"
                                 "\x04\x00\x1a\n"
                                 "9c 9d 9h 9s Ac 2d 3h\n";
    const Result r = RunCalc("--eval", std::string(kInput, sizeof kInput - 1));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "9 14 13 0 0 0\n"
                     "error\n"
                     "error\n"
                     "error\n"
                     "2 9 14 0 0 0\n");
    EXPECT_NE(r.err.find("line 2: bad card"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 4: bad card"), std::string::npos) << r.err;
}

TEST(QuorvelCalc, EvalGivesEveryWorkedExample) {
    const Result r =
        RunCalc("--eval", "5c 4d 3h 2s Ac Kd 9h\nAc Kd Qh Js Tc 3d 2h\nKd Qh Js Tc 9d 3d 2h\n"
                          "9h 8h 7h 6h 5h Ah Kc\nAs Ks Qs Js Ts 2c 3d\nAd 2d 3d 4d 5d Kd Qc\n"
                          "9c 9d 9h 9s Kc 2d 3h\nAc Ad Ah As Kc 2d 3h\n9c 9d 9h 5s 5c 5d Kh\n"
                          "5c 5d 5h As Ac Kd 2h\nAc Ad Ah 5s 5c Kd Kh\nAh Kh 9h 7h 4h 2h Qc\n"
                          "Kh Jh 9h 7h 4h 2h 3h\n5c 5d 5h As 9c 2d 3h\nAc Ad Ah Ks 9c 2d 3h\n"
                          "Kc Kd 7h 7s 4c 4d 2h\nAc Ad 7h 7s 4c 9d 2h\n8c 8d Ah 5s 3c Jd 2h\n"
                          "Ac Jd 9h 7s 4c 3d 2h\n8c 8d Kh 5s 3c\nKc Kd 7h 7s 4c 2d\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "5 5 0 0 0 0\n5 14 0 0 0 0\n5 13 0 0 0 0\n"
                     "1 9 0 0 0 0\n1 14 0 0 0 0\n1 5 0 0 0 0\n"
                     "2 9 13 0 0 0\n2 14 13 0 0 0\n3 9 5 0 0 0\n"
                     "3 5 14 0 0 0\n3 14 13 0 0 0\n4 14 13 9 7 4\n"
                     "4 13 11 9 7 4\n6 5 14 9 0 0\n6 14 13 9 0 0\n"
                     "7 13 7 4 0 0\n7 14 7 0 0 0\n8 8 14 11 5 0\n"
                     "9 14 11 9 7 4\n8 8 13 5 3 0\n7 13 7 0 0 0\n");
}

// Picks one string field of the JSON object the calculator prints.
std::string Field(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\": \"";
    const auto at = json.find(key);
    if (at == std::string::npos) return "<missing>";
    const auto start = at + key.size();
    return json.substr(start, json.find('"', start) - start);
}

TEST(QuorvelCalc, StatusLineEdgeCases) {
    struct Case {
        const char* args;
        const char* info;
    } cases[] = {
        {"Ah Ac", "Hand 1 of 169"},
        {"As Ks", "Hand 4 of 169"},
        {"Ad Ks", "Hand 11 of 169"},
        {"7c 2d", "Hand 168 of 169"},
        {"3h 2s", "Hand 169 of 169"},
        {"9h Kh", "Hand 22 of 169"},
        {"Kh 9h", "Hand 22 of 169"},
        {"9c 9d", "Hand 23 of 169"},
        {"2c 3d Ah Kh Qh Jh Th", "Approx. Hand Value: 50%"},
        {"Ah Kh Qh Jh Th 2c 3d", "Approx. Hand Value: 100%"},
    };
    for (const auto& c : cases) {
        const Result r = RunCalc(std::string("--json ") + c.args);
        EXPECT_EQ(r.status, 0) << c.args;
        EXPECT_EQ(Field(r.out, "info"), c.info) << c.args;
    }
}

TEST(QuorvelCalc, OddsEdgeCases) {
    // Flush column (6) and straight-flush column (9) of row 1..3 for known counts.
    const Result turn = RunCalc("--json Ah Kh 2h 7h 9c 3d");
    EXPECT_NE(turn.out.find(R"(["Outs #", "21", "16", "0", "0", "0", "9", "0", "0", "0"])"),
              std::string::npos)
        << turn.out;
    EXPECT_NE(turn.out.find(R"("19.6")"), std::string::npos);
    EXPECT_NE(turn.out.find(R"("4.1")"), std::string::npos);
    const Result pair = RunCalc("--json Ah Kh Qh 2c 3d");
    EXPECT_NE(pair.out.find(R"("0.1"])"), std::string::npos) << pair.out;
    EXPECT_NE(pair.out.find(R"("1080.0"])"), std::string::npos) << pair.out;
    EXPECT_EQ(Field(pair.out, "position"), "River Chances");
}

TEST(QuorvelCalc, EvalOfGoodInputSucceeds) {
    const Result r = RunCalc("--eval", "9c 9d 9h 9s Ac 2d 3h\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "2 9 14 0 0 0\n");
}

TEST(QuorvelCalc, HelpDescribesUsage) {
    const Result r = RunCalc("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* word : {"--json", "--eval", "--turn", "2, 5, 6 or 7", "--follow",
                             "--follow-seconds N", "\"stage\"", "\"time\""})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

// Following a table needs the display it is on; without one there is nothing
// to follow, and saying so beats printing "Not connected" forever.
TEST(QuorvelCalc, FollowWithoutADisplayFailsAtOnce) {
    if (TestingAnotherBuild()) GTEST_SKIP() << "DISPLAY means nothing to a Windows program";
    for (const char* display : {"DISPLAY=", "DISPLAY=:9999"}) {
        const Result r = RunCalc(std::string("--follow --follow-seconds 30"), "", display);
        EXPECT_EQ(r.status, 2) << display;
        EXPECT_EQ(r.out, "") << display;
        EXPECT_NE(r.err.find("--follow needs a display"), std::string::npos) << r.err;
    }
}

// Without cards on a console that is its own, as a double-click starts it on
// Windows (and Wine starts it on a terminal), quorvel-calc.exe shows its usage
// and waits for a key, or the console would close before anyone reads it. The
// Linux program, and any run with cards, ends at once as from a pipe.
TEST(QuorvelCalc, OnAConsoleOfItsOwnOnlyTheWindowsProgramWaitsForAKey) {
    const bool windows = TestingAnotherBuild();
    {
        Terminal t("");
        ASSERT_TRUE(t.Started());
        if (windows) {
            ASSERT_TRUE(t.ReadUntil("Press a key to close this window.", 120000)) << t.Screen();
            EXPECT_NE(t.Screen().find("Usage: quorvel-calc [--turn]"), std::string::npos)
                << t.Screen();
            EXPECT_NE(t.Screen().find("quorvel-calc works in a command prompt"), std::string::npos)
                << t.Screen();
            EXPECT_EQ(t.Screen().find("no cards given"), std::string::npos) << t.Screen();
            // Still there a while later: it waits rather than ends.
            t.ReadUntil("(nothing more)", 2000);
            EXPECT_TRUE(t.Running()) << "the console closed without a key:\n" << t.Screen();
            t.Type("x");
            EXPECT_EQ(t.Finish(60000), 0) << t.Screen();
        } else {
            EXPECT_EQ(t.Finish(60000), 2) << t.Screen();
            EXPECT_NE(t.Screen().find("quorvel-calc: no cards given"), std::string::npos)
                << t.Screen();
            EXPECT_EQ(t.Screen().find("Press a key"), std::string::npos) << t.Screen();
        }
    }
    for (const char* args : {"Ah Kd", "--help"}) {
        Terminal t(args);
        ASSERT_TRUE(t.Started());
        EXPECT_EQ(t.Finish(120000), 0) << args << "\n" << t.Screen();
        EXPECT_EQ(t.Screen().find("Press a key"), std::string::npos) << args << "\n" << t.Screen();
    }
}

} // namespace
