// The program itself, started with its output captured and ended by its
// diagnostic timer: the trace lines of QUORVEL_TRACE=1, and silence without
// it; its command line.
#include <functional>
#include <sstream>
#include <thread>

#include "fake_desktop.h"
#include "resource.h"
#include "start_options.h"
#include "tracker/trace.h"
#include "win32_test_helpers.h"

namespace quorvel::test {
namespace {

// exitCode keeps 0xFFFFFFFF when the process could not be started, so a failed start never reads
// as success; out and err hold all the text the child wrote to each stream.
struct RunResult {
    DWORD exitCode = 0xFFFFFFFF;
    std::string out, err;
};

// Reads a pipe to its end on a thread of its own, so the program never blocks on a full pipe.
class PipeReader {
  public:
    // The pipe is created inheritable, and then only its read end is made non-inheritable, so only
    // the write end passes to the child as a standard handle.
    PipeReader() {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        CreatePipe(&read_, &write_, &inherit, 0);
        SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
    }
    // The write end is closed before the join because ReadFile in the reader thread ends only once
    // every copy of the write end is closed.
    ~PipeReader() {
        CloseWriteEnd();
        if (thread_.joinable()) thread_.join();
        CloseHandle(read_);
    }
    HANDLE WriteEnd() const { return write_; }
    // The thread appends until ReadFile fails, as it does with a broken pipe once all writers are
    // gone, or reads zero bytes; text_ belongs to that thread until it is joined.
    void Start() {
        thread_ = std::thread([this] {
            char buffer[4096];
            DWORD got = 0;
            while (ReadFile(read_, buffer, sizeof buffer, &got, nullptr) && got)
                text_.append(buffer, got);
        });
    }
    // Nulling the handle makes repeated calls harmless, as happens with Finish followed by the
    // destructor.
    void CloseWriteEnd() {
        if (write_) CloseHandle(write_);
        write_ = nullptr;
    }
    // Joins before returning, so the text is complete only when the child and every other holder
    // of the write end have closed it.
    std::string Finish() {
        CloseWriteEnd();
        if (thread_.joinable()) thread_.join();
        return text_;
    }

  private:
    HANDLE read_ = nullptr, write_ = nullptr;
    std::thread thread_;
    std::string text_;
};

// Runs quorvel.exe with QUORVEL_TRACE set to trace (unset for nullptr) and
// these arguments; whileRunning, if any, gets the process once it started.
RunResult RunQuorvel(const wchar_t* trace, const std::wstring& args = L"",
                     const wchar_t* quitAfterMs = L"500",
                     const std::function<void(const PROCESS_INFORMATION&)>& whileRunning = {}) {
    // The variables are set in this process because CreateProcessW is given a null environment and
    // the child inherits it; passing nullptr for trace removes QUORVEL_TRACE.
    SetEnvironmentVariableW(L"QUORVEL_TRACE", trace);
    SetEnvironmentVariableW(L"QUORVEL_QUIT_AFTER_MS", quitAfterMs);
    PipeReader out, err;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out.WriteEnd();
    startup.hStdError = err.WriteEnd();
    // The executable path is quoted so that a path with spaces stays one argument; HostPath maps a
    // build-host path to a Windows one.
    std::wstring command = L"\"" + HostPath(QUORVEL_EXE) + L"\"";
    if (!args.empty()) command += L" " + args;
    PROCESS_INFORMATION process{};
    // Handle inheritance must be TRUE, or the child would not receive the pipe ends named in
    // startup.
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    // The variables are cleared right after the start so that later runs and tests in this process
    // do not inherit them.
    SetEnvironmentVariableW(L"QUORVEL_TRACE", nullptr);
    SetEnvironmentVariableW(L"QUORVEL_QUIT_AFTER_MS", nullptr);
    RunResult result;
    EXPECT_TRUE(started) << "CreateProcessW failed: " << GetLastError();
    if (!started) return result;
    out.Start();
    err.Start();
    // The parent's copies of the write ends are closed after the start, so each pipe reaches its
    // end when the child exits.
    out.CloseWriteEnd();
    err.CloseWriteEnd();
    // whileRunning runs on this thread while the two reader threads drain the pipes, so the child
    // never stalls on output.
    if (whileRunning) whileRunning(process);
    // After 60 s the child is killed with code 99, and the second wait makes the exit code read
    // below final.
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    result.out = out.Finish();
    result.err = err.Finish();
    return result;
}

// Splits at '\n' only, so a trailing '\r' would stay in the line; a final piece without a newline
// is still a line, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// rfind(p, 0) == 0 tests for a prefix, and the rest of the line is kept: "log: show game info"
// with "log: " gives "show game info".
std::vector<std::string> WithPrefix(const std::vector<std::string>& lines, const std::string& p) {
    std::vector<std::string> out;
    for (const auto& line : lines)
        if (line.rfind(p, 0) == 0) out.push_back(line.substr(p.size()));
    return out;
}

// The start-up model as the core alone makes it, counting the window's one
// opponent.
std::string StartupViewJson() {
    // Opponents is set before FormCreate so that the view it builds shows the same count as the
    // program's window.
    MainCore core;
    core.Opponents = TMainForm::kDefaultOpponents;
    core.FormCreate();
    return ViewJson(core.View);
}

TEST(Program, StartupIsTracedOnStandardErrorWithQuorvelTraceOne) {
    const RunResult run = RunQuorvel(L"1");
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_EQ(run.out, "");
    // A '\r' anywhere means a line ended in "\r\n", which the exact comparisons below would not
    // match.
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << "lines end in \\n alone";
    const auto lines = Lines(run.err);
    for (const auto& line : lines)
        EXPECT_TRUE(line.rfind("log: ", 0) == 0 || line.rfind("memo: ", 0) == 0 ||
                    line.rfind("view: ", 0) == 0)
            << line;
    const auto logs = WithPrefix(lines, "log: ");
    ASSERT_FALSE(logs.empty()) << run.err;
    EXPECT_EQ(logs.front(), "show game info");
    const auto views = WithPrefix(lines, "view: ");
    // Exactly one view line is expected, from a run the timer ends after 500 ms with nothing
    // changed.
    ASSERT_EQ(views.size(), 1u) << run.err;
    EXPECT_EQ(views[0], StartupViewJson());
}

TEST(Program, NothingIsWrittenWithoutIt) {
    // The variable is checked both unset and as "0", which must both give silence on both streams.
    for (const wchar_t* trace : {static_cast<const wchar_t*>(nullptr), L"0"}) {
        SCOPED_TRACE(trace ? "0" : "unset");
        const RunResult run = RunQuorvel(trace);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }
}

// The window traces each change of its texts, and only with QUORVEL_TRACE=1.
TEST(WindowTrace, ChangedTextsAreTracedAsViewLines) {
    for (const bool traced : {true, false}) {
        SCOPED_TRACE(traced ? "traced" : "untraced");
        // _putenv_s with an empty value removes the variable; it is set before the form exists and
        // removed again after capture, so the untraced pass and later tests run without it.
        _putenv_s("QUORVEL_TRACE", traced ? "1" : "");
        platform::FakeDesktop desktop;
        ::testing::internal::CaptureStderr();
        TMainForm form(&desktop, false);
        SetCards(form.Core(), "Ah Kd 7c 7s 2h");
        form.Core().Stage = 3;
        form.Core().FinishPass(2);
        const std::string err = ::testing::internal::GetCapturedStderr();
        _putenv_s("QUORVEL_TRACE", "");
        if (!traced) {
            EXPECT_EQ(err, "");
            continue;
        }
        const auto lines = Lines(err);
        const auto views = WithPrefix(lines, "view: ");
        // There must be at least the start-up view and one more, from the changes made to the core
        // after start.
        ASSERT_GE(views.size(), 2u) << err;
        EXPECT_EQ(views.front(), StartupViewJson());
        EXPECT_EQ(lines.back(), "view: " + ViewJson(form.Core().View));
        // Consecutive view lines must differ, so a change that leaves the texts as they are is not
        // traced again.
        for (std::size_t i = 1; i < views.size(); ++i) EXPECT_NE(views[i], views[i - 1]);
    }
}

// Only a bare value from 1 to 9 is accepted; a later --opponents overrides an earlier one, even
// when the later one is refused; other arguments are ignored; a missing value is refused as '';
// the refusal quotes the value in UTF-8.
TEST(StartOptions, OpponentsFromOneToNineOrARefusal) {
    struct OptionCase {
        std::vector<std::wstring> args;
        std::optional<int> opponents;
        const char* refused; // the value named in the refusal; nullptr: accepted
    };
    const OptionCase cases[] = {
        {{}, std::nullopt, nullptr},
        {{L"--opponents", L"3"}, 3, nullptr},
        {{L"--opponents", L"1"}, 1, nullptr},
        {{L"--opponents", L"9"}, 9, nullptr},
        {{L"--opponents", L"2", L"--opponents", L"5"}, 5, nullptr},
        {{L"table", L"--opponents", L"4", L"-x"}, 4, nullptr},
        {{L"--opponents", L"0"}, std::nullopt, "0"},
        {{L"--opponents", L"10"}, std::nullopt, "10"},
        {{L"--opponents", L"-1"}, std::nullopt, "-1"},
        {{L"--opponents", L"+3"}, std::nullopt, "+3"},
        {{L"--opponents", L"3x"}, std::nullopt, "3x"},
        {{L"--opponents", L" 3"}, std::nullopt, " 3"},
        {{L"--opponents", L"three"}, std::nullopt, "three"},
        {{L"--opponents", L"99999999999"}, std::nullopt, "99999999999"},
        {{L"--opponents", L"\u00e9"}, std::nullopt, "\xc3\xa9"},
        {{L"--opponents", L""}, std::nullopt, ""},
        {{L"--opponents"}, std::nullopt, ""},
        {{L"--opponents", L"3", L"--opponents", L"x"}, std::nullopt, "x"},
    };
    for (const OptionCase& c : cases) {
        std::string name;
        // The trace name brackets each argument, so {"--opponents", ""} shows as "[--opponents][]"
        // and empty arguments stay visible.
        for (const auto& arg : c.args) name.append("[").append(Narrow(arg)).append("]");
        SCOPED_TRACE(name);
        const StartOptions options = ParseStartOptions(c.args);
        if (c.refused) {
            EXPECT_EQ(options.error, "--opponents takes a number of opponents from 1 to 9, not '" +
                                         std::string(c.refused) + "'");
        } else {
            EXPECT_EQ(options.error, "");
            EXPECT_EQ(options.opponents, c.opponents);
        }
    }
}

// The windows of a process with this class name, top-level or children of parent.
std::vector<HWND> WindowsOf(DWORD pid, const wchar_t* className, HWND parent = nullptr) {
    // The search state travels through LPARAM because the callback is a capture-less lambda
    // converted to a plain function pointer.
    struct Search {
        DWORD pid;
        const wchar_t* className;
        std::vector<HWND> found;
    } search{pid, className, {}};
    const WNDENUMPROC collect = [](HWND window, LPARAM context) -> BOOL {
        auto* s = reinterpret_cast<Search*>(context);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        // Class names longer than 63 characters are cut off, and the comparison ignores case.
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (owner == s->pid && _wcsicmp(name, s->className) == 0) s->found.push_back(window);
        return TRUE;
    };
    // EnumChildWindows visits all descendants of parent, not only its direct children.
    if (parent)
        EnumChildWindows(parent, collect, reinterpret_cast<LPARAM>(&search));
    else
        EnumWindows(collect, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A window's text as its own process answers WM_GETTEXT.
std::wstring TextIn(HWND window) {
    // SendMessageTimeoutW keeps a hung window from blocking the test for more than 5 s; texts are
    // cut to 255 characters, and on failure the zeroed buffer gives an empty string.
    wchar_t text[256] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                        5000, &length);
    return text;
}

// Polls until found() holds, for at most a minute (Wine is slow to start a program).
bool Within60s(const std::function<bool()>& found) {
    // 600 polls 100 ms apart make the minute; found is tried once before the first sleep.
    for (int i = 0; i < 600; ++i) {
        if (found()) return true;
        Sleep(100);
    }
    return false;
}

TEST(Program, OpponentsOptionSetsTheFiguresStartCount) {
    std::wstring figure, count;
    const RunResult run =
        RunQuorvel(nullptr, L"--opponents 3", L"60000", [&](const PROCESS_INFORMATION& process) {
            const bool shown = Within60s([&] {
                for (HWND main : WindowsOf(process.dwProcessId, TMainForm::kClassName)) {
                    for (HWND label : WindowsOf(process.dwProcessId, TLabel::kClassName, main)) {
                        const std::wstring text = TextIn(label);
                        if (text.starts_with(L"Equity vs ")) figure = text;
                    }
                    // count is overwritten on each poll, so it holds the edit's text from the same
                    // poll that found the figure.
                    count = TextIn(GetDlgItem(main, TMainForm::kOpponentsEditId));
                }
                return !figure.empty();
            });
            EXPECT_TRUE(shown) << "no figure in the program's window";
            // Ends the About dialog and then the program, as its timer would.
            PostThreadMessageW(process.dwThreadId, WM_QUIT, 0, 0);
        });
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(figure, L"Equity vs 3: -");
    EXPECT_EQ(count, L"3");
}

TEST(Program, BadOpponentsShowAnErrorAndEndWithStatusTwo) {
    std::wstring caption, message;
    const RunResult run =
        RunQuorvel(L"1", L"--opponents 10", L"60000", [&](const PROCESS_INFORMATION& process) {
            HWND box = nullptr;
            const bool shown = Within60s([&] {
                // "#32770" is the window class of dialog boxes, which includes the error message
                // box.
                const auto boxes = WindowsOf(process.dwProcessId, L"#32770");
                if (boxes.empty()) return false;
                box = boxes.front();
                // The last non-empty static text is kept, so an empty static in the box, such as
                // an icon, does not clear message.
                for (HWND text : WindowsOf(process.dwProcessId, L"Static", box))
                    if (!TextIn(text).empty()) message = TextIn(text);
                return !message.empty();
            });
            ASSERT_TRUE(shown) << "no error box";
            caption = TextIn(box);
            EXPECT_TRUE(WindowsOf(process.dwProcessId, TMainForm::kClassName).empty())
                << "no window before the command line is good";
            // PostMessageW does not wait for the box to close; the test then waits for the exit in
            // RunQuorvel.
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_EQ(caption, L"Quorvel");
    EXPECT_EQ(message, L"--opponents takes a number of opponents from 1 to 9, not '10'");
    EXPECT_EQ(run.out, "");
    // QUORVEL_TRACE is 1 here, yet a refused command line must write nothing.
    EXPECT_EQ(run.err, "") << "no trace either";
}

// The resources that the build puts into quorvel.exe.
TEST(Program, CarriesItsIconAndItsManifest) {
    // Loading as a data file and image resource maps the resources without running any of the
    // executable's code.
    const HMODULE exe = LoadLibraryExW(HostPath(QUORVEL_EXE).c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(exe, nullptr) << GetLastError();
    EXPECT_NE(FindResourceW(exe, MAKEINTRESOURCEW(IDI_QUORVEL), RT_GROUP_ICON), nullptr);
    // Each of the sizes 16, 32 and 48 must load from the icon group.
    for (const int size : {16, 32, 48}) {
        const HANDLE icon =
            LoadImageW(exe, MAKEINTRESOURCEW(IDI_QUORVEL), IMAGE_ICON, size, size, 0);
        EXPECT_NE(icon, nullptr) << size;
        if (icon) DestroyIcon(static_cast<HICON>(icon));
    }
    const HRSRC found = FindResourceW(exe, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_NE(found, nullptr);
    // A resource is not null-terminated, so its length comes from SizeofResource.
    const std::string manifest(static_cast<const char*>(LockResource(LoadResource(exe, found))),
                               SizeofResource(exe, found));
    // Pixels are read and windows placed unscaled on every monitor, with a
    // fallback for systems before PerMonitorV2; the controls are themed.
    for (const char* part :
         {"<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
          "PerMonitorV2, PerMonitor</dpiAwareness>",
          "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm"
          "</dpiAware>",
          "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""})
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    FreeLibrary(exe);
}

} // namespace
} // namespace quorvel::test
