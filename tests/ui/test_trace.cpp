// Diagnostics: with QUORVEL_TRACE=1 the trace, memo and view lines reach
// standard error; without it nothing is written at all.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <cstdlib>

#include "tracker/trace.h"
#include "ui_test_helpers.h"

namespace quorvel::test {
namespace {

// Splits the text at newlines with std::getline, so a trailing newline adds no empty last line:
// "a\nb\n" gives {"a", "b"}, and an empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Keeps only the lines that begin with p and cuts p off them. With p = "log: ", the line "log:
// calculate" becomes "calculate" and "memo: 1 Pair" is dropped. rfind(p, 0) == 0 tests for a
// prefix without searching the rest of the line.
std::vector<std::string> WithPrefix(const std::vector<std::string>& lines, const std::string& p) {
    std::vector<std::string> out;
    for (const auto& line : lines)
        if (line.rfind(p, 0) == 0) out.push_back(line.substr(p.size()));
    return out;
}

// The start-up model as the core alone makes it.
std::string StartupViewJson() {
    // A core built without any window and given FormCreate is the reference view that both the
    // in-process window and the separate program must trace at start-up.
    MainCore core;
    core.FormCreate();
    return ViewJson(core.View);
}

// TearDown clears the trace variable, so a test that sets it cannot switch tracing on for later
// tests, even when an assertion ends that test early.
class TraceTest : public ::testing::Test {
  protected:
    void TearDown() override { unsetenv("QUORVEL_TRACE"); }
};

TEST_F(TraceTest, ValueMustBeExactlyOne) {
    // Only the exact string "1" turns tracing on. "0", the empty string, other words and "11" all
    // leave it off, and the unset case is checked after the loop.
    const std::pair<const char*, bool> cases[] = {
        {"1", true}, {"0", false}, {"", false}, {"yes", false}, {"11", false}};
    for (const auto& [value, on] : cases) {
        setenv("QUORVEL_TRACE", value, 1);
        EXPECT_EQ(TraceRequested(), on) << '"' << value << '"';
    }
    unsetenv("QUORVEL_TRACE");
    EXPECT_FALSE(TraceRequested());
}

TEST_F(TraceTest, TracedWindowWritesLogMemoAndChangedViews) {
    // The variable is set and capture begins before the window is built, so everything written
    // during construction is caught.
    setenv("QUORVEL_TRACE", "1", 1);
    ::testing::internal::CaptureStderr();
    auto form = std::make_unique<TMainForm>();
    const std::string startup = ::testing::internal::GetCapturedStderr();
    auto lines = Lines(startup);
    // Every start-up line must carry one of the three prefixes. Any other output fails, and the
    // offending line is printed.
    for (const auto& line : lines)
        EXPECT_TRUE(line.rfind("log: ", 0) == 0 || line.rfind("memo: ", 0) == 0 ||
                    line.rfind("view: ", 0) == 0)
            << line;
    EXPECT_EQ(WithPrefix(lines, "log: "), std::vector<std::string>{"show game info"});
    // One view: the window as it first appears.
    auto views = WithPrefix(lines, "view: ");
    ASSERT_EQ(views.size(), 1u);
    // The single view line equals the window's own model and also the bare core's model, so
    // building the window adds nothing visible to what the core makes.
    EXPECT_EQ(views[0], ViewJson(form->Core().View));
    EXPECT_EQ(views[0], StartupViewJson());

    // Memo lines are traced; nothing visible changed, so no view line.
    SetCards(form->Core(), "Ah Kd 7c 7s 2h");
    ::testing::internal::CaptureStderr();
    // The expected text is the memo line and nothing after it, which proves that no view line was
    // written.
    form->Core().Button3Click();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "memo: 1 Pair\n");

    // An unchanged refresh logs its step and no view.
    ::testing::internal::CaptureStderr();
    // A refresh that leaves the view equal to the last traced one writes only its log step.
    form->Core().ShowGameInfo();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "log: show game info\n");

    // A refresh that changes the window ends with the new view.
    form->Core().Stage = 3;
    ::testing::internal::CaptureStderr();
    // With Stage at 3, FinishPass(2) must log the hand-name update for stage 3 first, a
    // "calculate" step somewhere, and the game-info refresh last. The number of steps in between
    // is left open beyond the minimum of three.
    form->Core().FinishPass(2);
    lines = Lines(::testing::internal::GetCapturedStderr());
    const auto logs = WithPrefix(lines, "log: ");
    ASSERT_GE(logs.size(), 3u);
    EXPECT_EQ(logs.front(), "update hand name, poz: 3");
    EXPECT_NE(std::find(logs.begin(), logs.end(), "calculate"), logs.end());
    EXPECT_EQ(logs.back(), "show game info");
    EXPECT_FALSE(WithPrefix(lines, "memo: ").empty());
    views = WithPrefix(lines, "view: ");
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(views.back(), ViewJson(form->Core().View));
    // The view matching the final model is also the very last line written, so it follows every
    // log and memo line of the pass.
    EXPECT_EQ(lines.back(), "view: " + ViewJson(form->Core().View));
    // Consecutive view lines always differ.
    for (std::size_t i = 1; i < views.size(); ++i) EXPECT_NE(views[i], views[i - 1]);
}

TEST_F(TraceTest, UntracedWindowWritesNothing) {
    // The variable is unset explicitly, so the result does not depend on the environment the suite
    // was started with.
    unsetenv("QUORVEL_TRACE");
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    {
        // The window lives inside the block so that its destructor also runs while both streams
        // are captured; output written at teardown is checked too.
        TMainForm form;
        SetCards(form.Core(), "Ah Kd 7c 7s 2h");
        form.Core().Stage = 3;
        form.Core().FinishPass(2);
        form.Core().btnChanceSelectorClick();
        form.Core().Button3Click();
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The program itself, started headless and ended by its diagnostic timer.
struct RunResult {
    // -1 stays when the program did not finish within the wait. -2 marks an abnormal exit, and any
    // other value is the program's own exit code.
    int exitCode = -1;
    std::string out, err;
};

// Starts the built program headless, with a 300 ms quit timer. Any inherited trace variable is
// removed and set again only when trace is non-null, so nullptr means unset while "0" means set to
// zero.
RunResult RunQuorvel(const char* trace, const QStringList& args = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QUORVEL_QUIT_AFTER_MS", "300");
    env.remove("QUORVEL_TRACE");
    if (trace) env.insert("QUORVEL_TRACE", trace);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUORVEL_EXE), args);
    RunResult result;
    // After 30 seconds without an end, the process is killed and waited for, and the result keeps
    // exitCode -1 with empty output.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

TEST(ProgramTrace, StartupIsTracedWithQuorvelTraceOne) {
    const RunResult run = RunQuorvel("1");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const auto lines = Lines(run.err);
    const auto logs = WithPrefix(lines, "log: ");
    ASSERT_FALSE(logs.empty()) << run.err;
    // As in process, the program's first log step is the game-info refresh and its one view line
    // is the core-only start-up model.
    EXPECT_EQ(logs.front(), "show game info");
    const auto views = WithPrefix(lines, "view: ");
    ASSERT_EQ(views.size(), 1u) << run.err;
    EXPECT_EQ(views[0], StartupViewJson());
}

TEST(ProgramOptions, OpponentsOutOfRangeEndTheProgramWithAMessage) {
    // Zero, ten, a non-number and a missing value each end with exit code 2 and the range message.
    // Nine, the upper bound, runs to a normal exit with nothing on standard error.
    for (const QStringList& args :
         {QStringList{"--opponents", "0"}, QStringList{"--opponents", "10"},
          QStringList{"--opponents", "two"}, QStringList{"--opponents"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const RunResult run = RunQuorvel(nullptr, args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("--opponents takes a number of opponents from 1 to 9"),
                  std::string::npos)
            << run.err;
    }
    const RunResult run = RunQuorvel(nullptr, {"--opponents", "9"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

TEST(ProgramTrace, NothingIsWrittenWithoutIt) {
    // The cast makes the braced list hold const char* for both elements, so nullptr and "0" can
    // share one loop.
    for (const char* trace : {static_cast<const char*>(nullptr), "0"}) {
        SCOPED_TRACE(trace ? trace : "unset");
        const RunResult run = RunQuorvel(trace);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }
}

} // namespace
} // namespace quorvel::test
