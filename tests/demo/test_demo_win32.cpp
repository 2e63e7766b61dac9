// The Windows demo table run as a user or a test runs it (under Wine on an X
// server here), read the way Quorvel reads a client's table: the window's
// pixels through its DC at each stage line, its owner's program path, and the
// card files of the client folder found through that path.
#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dealer.h"
#include "options.h"
#include "platform/file_paths.h"
#include "shown_stage.h"
#include "table/bmp_decoder.h"
#include "table/card_library.h"

// After the platform headers: wingdi.h makes CLR_INVALID a macro.
#include "platform/win32_utf16.h"
#include <windows.h>

namespace quorvel::demo {
namespace {

namespace fs = std::filesystem;

// Where the poker clients put the cards' corner strips, seats 1..10.
constexpr std::array<int, 11> kSeatLeft = {0, 517, 651, 684, 660, 456, 210, 19, 7, 29, 220};
constexpr std::array<int, 11> kSeatTop = {0, 11, 41, 191, 301, 338, 340, 287, 181, 50, 36};
constexpr std::array<int, 5> kBoardLeft = {250, 309, 368, 427, 486};
constexpr int kBoardTop = 162;
constexpr int kStripW = 13, kStripH = 40;

// A path of the build host: under Wine the host's root is drive Z:.
std::wstring HostPath(const std::string& path) {
    std::wstring out = Widen(path);
    if (!out.empty() && out[0] == L'/') out.insert(0, L"Z:");
    for (wchar_t& ch : out)
        if (ch == L'/') ch = L'\\';
    return out;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A fresh folder below the temporary folder, removed at the end.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::wstring& name) {
        wchar_t temp[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, temp);
        path_ = fs::path(temp) / (name + L"-" + std::to_wstring(GetCurrentProcessId()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

// Environment variables set for the programs started while it lives.
class ScopedEnvironment {
  public:
    explicit ScopedEnvironment(std::vector<std::pair<std::wstring, std::wstring>> vars) {
        for (auto& [name, value] : vars) {
            wchar_t old[32768];
            const DWORD n = GetEnvironmentVariableW(name.c_str(), old, 32768);
            saved_.emplace_back(name, n ? std::optional<std::wstring>(old) : std::nullopt);
            SetEnvironmentVariableW(name.c_str(), value.c_str());
        }
    }
    ~ScopedEnvironment() {
        for (auto& [name, value] : saved_)
            SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
    }

  private:
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved_;
};

// One end of a child's output, read on a thread of its own.
class PipeReader {
  public:
    PipeReader() {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        CreatePipe(&read_, &write_, &inherit, 0);
        SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
    }
    ~PipeReader() {
        CloseWriteEnd();
        if (thread_.joinable()) thread_.join();
        CloseHandle(read_);
    }
    HANDLE WriteEnd() const { return write_; }
    // Once the child holds its copy of the write end.
    void Start() {
        CloseWriteEnd();
        thread_ = std::thread([this] {
            char buffer[4096];
            DWORD n = 0;
            while (ReadFile(read_, buffer, sizeof buffer, &n, nullptr) && n > 0) {
                std::lock_guard lock(mutex_);
                text_.append(buffer, n);
                changed_.notify_all();
            }
            std::lock_guard lock(mutex_);
            closed_ = true;
            changed_.notify_all();
        });
    }
    // The next whole line after offset, or nothing at the end or after timeoutMs.
    std::optional<std::string> Line(std::size_t& offset, int timeoutMs) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [&] { return closed_ || text_.find('\n', offset) != std::string::npos; });
        const auto end = text_.find('\n', offset);
        if (end == std::string::npos) return std::nullopt;
        std::string line = text_.substr(offset, end - offset);
        offset = end + 1;
        return line;
    }
    // All of it once the child has exited: the rest may still be in the pipe.
    std::string Text(bool toTheEnd) {
        std::unique_lock lock(mutex_);
        if (toTheEnd) changed_.wait_for(lock, std::chrono::seconds(10), [&] { return closed_; });
        return text_;
    }

  private:
    void CloseWriteEnd() {
        if (write_) CloseHandle(write_);
        write_ = nullptr;
    }

    HANDLE read_ = nullptr, write_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string text_;
    bool closed_ = false;
};

// How a table gets its standard handles: pipes read here, as a script or a
// test gives them, or none, as Explorer starts a double-clicked program (and
// as a prompt starts a windowed one).
enum class Handles { Pipes, None };

// quorvel-demo-table.exe (or a copy of it) running with args.
class DemoTable {
  public:
    explicit DemoTable(const std::vector<std::string>& args,
                       const std::wstring& exe = HostPath(QUORVEL_DEMO_TABLE),
                       Handles handles = Handles::Pipes) {
        std::wstring command = L"\"" + exe + L"\"";
        for (const auto& arg : args) command += L" \"" + Widen(arg) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // Wine would hand a child its parent's handles unless told otherwise.
        startup.dwFlags = STARTF_USESTDHANDLES;
        const bool pipes = handles == Handles::Pipes;
        if (pipes) {
            startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
            startup.hStdOutput = out_.WriteEnd();
            startup.hStdError = err_.WriteEnd();
        }
        started_ = CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, pipes, 0, nullptr,
                                  nullptr, &startup, &process_);
        EXPECT_TRUE(started_) << "cannot start " << Narrow(exe) << ": " << GetLastError();
        out_.Start();
        err_.Start();
    }
    ~DemoTable() {
        if (started_ && Wait(0) == -1) Kill();
        if (started_) {
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
    }
    DemoTable(const DemoTable&) = delete;
    DemoTable& operator=(const DemoTable&) = delete;

    DWORD Pid() const { return process_.dwProcessId; }

    std::optional<std::string> ReadLine(int timeoutMs) {
        if (!started_) return std::nullopt;
        auto line = out_.Line(offset_, timeoutMs);
        if (line) lines_.push_back(*line);
        return line;
    }
    std::optional<std::string> WaitFor(const std::string& prefix, int timeoutMs) {
        while (auto line = ReadLine(timeoutMs))
            if (line->rfind(prefix, 0) == 0) return line;
        return std::nullopt;
    }
    // The exit code, or -1 while it runs after timeoutMs.
    int Wait(int timeoutMs) {
        if (!started_ ||
            WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return static_cast<int>(code);
    }
    void Kill() {
        TerminateProcess(process_.hProcess, 99);
        WaitForSingleObject(process_.hProcess, 10000);
    }
    // Every line read so far.
    const std::vector<std::string>& Lines() const { return lines_; }
    std::string Out() { return out_.Text(Wait(0) != -1); }
    std::string Err() { return err_.Text(Wait(0) != -1); }

  private:
    PipeReader out_, err_;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
    std::size_t offset_ = 0;
    std::vector<std::string> lines_;
};

using shown_stage::Parse;
using shown_stage::Shown;

// The table's window as it announced it, with what Quorvel derives from its
// owner: the program's path and the images folder of its client kind.
struct Table {
    HWND window = nullptr;
    DWORD pid = 0;
    std::string exePath;
    std::string images;
};

std::optional<Table> Attach(DemoTable& demo) {
    const auto line = demo.WaitFor("window: ", 60000);
    if (!line) return std::nullopt;
    Table t;
    t.window = reinterpret_cast<HWND>(
        static_cast<std::uintptr_t>(std::stoull(line->substr(8), nullptr, 16)));
    if (!IsWindow(t.window)) return std::nullopt;
    GetWindowThreadProcessId(t.window, &t.pid);
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, t.pid);
    wchar_t path[MAX_PATH * 4];
    DWORD size = MAX_PATH * 4;
    if (process && QueryFullProcessImageNameW(process, 0, path, &size))
        t.exePath = Narrow(std::wstring(path, size));
    if (process) CloseHandle(process);
    t.images = ImageFolder(ClientFolderOf(t.exePath), ClientKindOf(t.exePath));
    return t;
}

// The window's client area as Quorvel captures it: through the window's DC.
struct Screen {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB
    std::uint32_t At(int x, int y) const { return pixels[y * width + x] & 0xFFFFFF; }
};

Screen Grab(HWND window) {
    Screen s;
    RECT client{};
    GetClientRect(window, &client);
    s.width = client.right;
    s.height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = s.width;
    info.bmiHeader.biHeight = -s.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC memory = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    const HDC dc = GetDC(window);
    BitBlt(memory, 0, 0, s.width, s.height, dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    s.pixels.assign(p, p + s.width * s.height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return s;
}

// The 13 x 40 block at (1, 1) of a card file: what the client shows in a strip.
std::vector<std::uint32_t> FileStrip(const std::string& path) {
    std::ifstream in(platform::PathFromUtf8(path), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::uint32_t> strip;
    try {
        const platform::RgbImage image = DecodeBitmap(bytes);
        if (image.width < kStripW + 1 || image.height < kStripH + 1) return strip;
        for (int y = 1; y <= kStripH; ++y)
            for (int x = 1; x <= kStripW; ++x) strip.push_back(image.At(x, y));
    } catch (const BitmapError&) {
    }
    return strip;
}

bool FaceUp(std::uint32_t rgb) {
    return platform::ColorRefFromRgb(rgb) > 16000000;
}

void ExpectStrip(const Screen& screen, int left, int top, const std::string& file,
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

// What Quorvel would read off the table against what the table says it shows.
void ExpectTableShows(const Screen& screen, const Shown& shown, const std::string& images,
                      bool fourColour) {
    SCOPED_TRACE(shown.stage + " of hand " + std::to_string(shown.hand));
    ASSERT_EQ(screen.width, 800);
    ASSERT_EQ(screen.height, 460);
    const bool dealt = shown.stage != "none";
    for (int seat = 1; seat <= 10; ++seat)
        EXPECT_EQ(FaceUp(screen.At(kSeatLeft[seat], kSeatTop[seat] + 38)),
                  dealt && seat == shown.seat)
            << "probe of seat " << seat;
    auto file = [&](const std::string& card) {
        std::string name = card;
        if (fourColour && card[1] == 'c') name += "g";
        if (fourColour && card[1] == 'd') name += "b";
        return images + name + ".bmp";
    };
    if (dealt) {
        ASSERT_GE(shown.cards.size(), 2u);
        const int s = shown.seat;
        ExpectStrip(screen, kSeatLeft[s], kSeatTop[s], file(shown.cards[0]), "first pocket card");
        ExpectStrip(screen, kSeatLeft[s] + 17, kSeatTop[s] + 2, file(shown.cards[1]),
                    "second pocket card");
        for (int seat : shown.backs) {
            ExpectStrip(screen, kSeatLeft[seat], kSeatTop[seat], images + "back.bmp",
                        "first back at seat " + std::to_string(seat));
            ExpectStrip(screen, kSeatLeft[seat] + 17, kSeatTop[seat] + 2, images + "back.bmp",
                        "second back at seat " + std::to_string(seat));
        }
    }
    for (int k = 0; k < 5; ++k) {
        if (k < shown.BoardCount()) {
            ExpectStrip(screen, kBoardLeft[k], kBoardTop, file(shown.cards[2 + k]),
                        "board card " + std::to_string(k + 1));
            continue;
        }
        int white = 0;
        for (int y = 0; y < kStripH; ++y)
            for (int x = 0; x < kStripW; ++x)
                white += FaceUp(screen.At(kBoardLeft[k] + x, kBoardTop + y));
        EXPECT_EQ(white, 0) << "card face at empty board position " << k + 1;
    }
}

std::string WindowTitle(HWND window) {
    wchar_t title[256];
    const int n = GetWindowTextW(window, title, 256);
    return Narrow(std::wstring(title, n > 0 ? n : 0));
}

// The stage lines the shared dealer deals for these settings: what the Linux
// table prints for the same options.
std::vector<std::string> DealtLines(const DealerSettings& settings) {
    Dealer dealer(settings);
    std::vector<std::string> lines = {StageLine(dealer.State())};
    while (!dealer.Finished()) lines.push_back(StageLine(dealer.Next()));
    return lines;
}

TEST(DemoTableWindows, EachStageIsOnScreenWhenItsLineIsPrintedAndTheDealsAreTheDealers) {
    struct Case {
        std::vector<std::string> args;
        DealerSettings settings;
        bool playMoney;
        bool fourColour;
    };
    const Case cases[] = {
        {{"--seed", "11", "--hands", "2", "--step-ms", "300"},
         {11, 0, true, false, 2},
         false,
         false},
        {{"--seed", "70", "--seat", "10", "--four-colour", "--play-money", "--no-backs",
          "--start-at-river", "--hands", "2", "--step-ms", "300"},
         {70, 10, false, true, 2},
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.settings.seed));
        DemoTable demo(c.args);
        const auto table = Attach(demo);
        ASSERT_TRUE(table) << demo.Err();
        ASSERT_EQ(demo.Lines().size(), 2u);
        EXPECT_EQ(demo.Lines()[0], "seed: " + std::to_string(c.settings.seed));

        // A table of its client kind, found and confirmed by its title.
        const std::string title = WindowTitle(table->window);
        EXPECT_EQ(title, TableTitle(c.playMoney));
        EXPECT_EQ(title.find("Play money") != std::string::npos, c.playMoney) << title;
        EXPECT_NE(title.find("Hold"), std::string::npos) << title;
        // A PartyPoker table runs in place, its deck beside it.
        EXPECT_EQ(table->pid, demo.Pid());
        EXPECT_EQ(Lower(Narrow(HostPath(table->exePath))),
                  Lower(Narrow(HostPath(QUORVEL_DEMO_TABLE))));
        EXPECT_EQ(ClientKindOf(table->exePath), kPartyPoker);

        std::vector<std::string> stages;
        while (const auto line = demo.WaitFor("stage: ", 30000)) {
            ExpectTableShows(Grab(table->window), Parse(*line), table->images, c.fourColour);
            stages.push_back(*line);
        }
        EXPECT_EQ(demo.Wait(30000), 0) << demo.Err();
        EXPECT_EQ(stages, DealtLines(c.settings));
        EXPECT_EQ(demo.Out().find('\r'), std::string::npos) << "lines end in \\n alone";
    }
}

TEST(DemoTableWindows, AnEmpirePokerTableRunsFromACopyInAnEmpirePokerFolder) {
    ScratchFolder temp(L"quorvel-demo-test");
    const std::wstring tempPath = temp.Path().wstring() + L"\\";
    ScopedEnvironment env({{L"TMP", tempPath}, {L"TEMP", tempPath}});
    {
        DemoTable demo({"--client", "empire", "--seat", "3", "--seed", "8", "--start-at-river",
                        "--hands", "1", "--step-ms", "400"});
        const auto table = Attach(demo);
        ASSERT_TRUE(table) << demo.Err();
        // Another process, running from the copy; its lines come through.
        EXPECT_NE(table->pid, demo.Pid());
        const fs::path copy = temp.Path() / "quorvel-demo" / "EmpirePoker";
        EXPECT_EQ(Lower(table->exePath),
                  Lower(platform::Utf8FromPath(copy / "quorvel-demo-table.exe")));
        EXPECT_EQ(ClientKindOf(table->exePath), kEmpirePoker);
        EXPECT_EQ(platform::PathFromUtf8(table->images).lexically_normal(),
                  (copy / "EmpirePoker" / "Images" / "").lexically_normal());
        const auto river = demo.WaitFor("stage: river", 20000);
        ASSERT_TRUE(river);
        ExpectTableShows(Grab(table->window), Parse(*river), table->images, false);
        EXPECT_EQ(demo.Wait(20000), 0) << demo.Err();
    }
    {
        // A caller that stops the table it started stops the copy's window too.
        DemoTable demo({"--client", "empire", "--step-ms", "5000"});
        const auto table = Attach(demo);
        ASSERT_TRUE(table) << demo.Err();
        demo.Kill();
        bool gone = false;
        for (int i = 0; i < 200 && !gone; ++i) {
            gone = !IsWindow(table->window);
            if (!gone) Sleep(50);
        }
        EXPECT_TRUE(gone) << "the table outlived the process that started it";
    }
}

TEST(DemoTableWindows, ACopyOutsideAnEmpirePokerFolderStopsInsteadOfCopyingAgain) {
    ScratchFolder temp(L"quorvel-demo-reexec");
    const std::wstring tempPath = temp.Path().wstring() + L"\\";
    ScopedEnvironment env(
        {{L"TMP", tempPath}, {L"TEMP", tempPath}, {L"QUORVEL_DEMO_REEXEC", L"1"}});
    DemoTable demo({"--client", "empire", "--step-ms", "50", "--hands", "1"});
    EXPECT_EQ(demo.Wait(30000), 1);
    EXPECT_EQ(demo.Out(), "");
    EXPECT_NE(demo.Err().find("is not in an EmpirePoker folder"), std::string::npos) << demo.Err();
    EXPECT_TRUE(fs::is_empty(temp.Path()));
}

TEST(DemoTableWindows, ArgumentsAndPathsReachTheMessagesAsUtf8) {
    // A program folder with letters beyond any code page's, and no deck.
    ScratchFolder folder(L"Tisch \u00DC \u20AC \u65E5");
    const fs::path exe = folder.Path() / L"quorvel-demo-table.exe";
    fs::copy_file(fs::path(HostPath(QUORVEL_DEMO_TABLE)), exe);
    const std::string dir = platform::Utf8FromPath(folder.Path()) + "\\";

    struct Case {
        std::vector<std::string> args;
        std::wstring exe;
        int status;
        std::string out, err;
    };
    const Case cases[] = {
        {{"--client", "\xC3\x89mpire"},
         HostPath(QUORVEL_DEMO_TABLE),
         2,
         "",
         "quorvel-demo-table: --client wants party or empire, not \"\xC3\x89mpire\" (see "
         "--help)\n"},
        {{"--seed", "1"},
         exe.wstring(),
         1,
         "",
         "quorvel-demo-table: missing card file " + dir +
             "PartyPoker\\Images\\Ac.bmp (the cards come with the Quorvel zip: keep its "
             "PartyPoker and EmpirePoker folders beside quorvel-demo-table.exe in " +
             dir + ")\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        DemoTable demo(c.args, c.exe);
        EXPECT_EQ(demo.Wait(30000), c.status);
        EXPECT_EQ(demo.Out(), c.out);
        EXPECT_EQ(demo.Err(), c.err);
    }

    DemoTable help({"--help"});
    EXPECT_EQ(help.Wait(30000), 0);
    EXPECT_EQ(help.Out().rfind("Usage: quorvel-demo-table [options]\n", 0), 0u) << help.Out();
}

// A copy of the table in a scratch folder without its deck.
struct DecklessCopy {
    explicit DecklessCopy(const std::wstring& name)
        : folder(name), exe(folder.Path() / L"quorvel-demo-table.exe"),
          dir(platform::Utf8FromPath(folder.Path()) + "\\") {
        fs::copy_file(fs::path(HostPath(QUORVEL_DEMO_TABLE)), exe);
    }
    std::string MissingDeck() const {
        return "missing card file " + dir +
               "PartyPoker\\Images\\Ac.bmp (the cards come with the Quorvel zip: keep its "
               "PartyPoker and EmpirePoker folders beside quorvel-demo-table.exe in " +
               dir + ")";
    }
    ScratchFolder folder;
    fs::path exe;
    std::string dir;
};

// Explorer starts a double-clicked program by its PE header's subsystem: a
// console program gets a console window of its own, a windowed one none.
TEST(DemoTableWindows, IsAWindowedProgramSoADoubleClickOpensNoConsole) {
    std::ifstream in(fs::path(HostPath(QUORVEL_DEMO_TABLE)), std::ios::binary);
    IMAGE_DOS_HEADER dos{};
    in.read(reinterpret_cast<char*>(&dos), sizeof dos);
    ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
    IMAGE_NT_HEADERS64 nt{};
    in.seekg(dos.e_lfanew);
    in.read(reinterpret_cast<char*>(&nt), sizeof nt);
    ASSERT_TRUE(in);
    ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
    EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

// The visible message boxes of a process.
std::vector<HWND> MessageBoxesOf(DWORD pid) {
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    } search{pid, {}};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (owner == s.pid && IsWindowVisible(window) && std::wstring(name) == L"#32770")
                s.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Double-clicked, the table has no handles and no console: what it would have
// written to either comes in a message box, and it ends once that is closed.
TEST(DemoTableWindows, DoubleClickedItShowsItsMessagesInABox) {
    DWORD ids[1];
    if (GetConsoleProcessList(ids, 1) > 0)
        GTEST_SKIP() << "this test runs in a console, which the table would write to";
    const DecklessCopy copy(L"quorvel-demo-clicked");
    struct Case {
        std::vector<std::string> args;
        std::wstring exe;
        int status;
        std::string text; // the box's text starts with it
    };
    const Case cases[] = {
        {{"--seed", "1"}, copy.exe.wstring(), 1, copy.MissingDeck()},
        {{"--client", "x"},
         HostPath(QUORVEL_DEMO_TABLE),
         2,
         "--client wants party or empire, not \"x\" (see --help)"},
        {{"--help"}, HostPath(QUORVEL_DEMO_TABLE), 0, "Usage: quorvel-demo-table [options]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        DemoTable demo(c.args, c.exe, Handles::None);
        std::vector<HWND> boxes;
        for (int i = 0; i < 300 && boxes.empty() && demo.Wait(0) == -1; ++i) {
            Sleep(100);
            boxes = MessageBoxesOf(demo.Pid());
        }
        ASSERT_EQ(boxes.size(), 1u) << "no message box; exit status " << demo.Wait(0);
        EXPECT_EQ(WindowTitle(boxes[0]), "Quorvel demo table");
        wchar_t text[8192] = {};
        // The text of a message box is its control 0xFFFF.
        GetDlgItemTextW(boxes[0], 0xFFFF, text, 8192);
        EXPECT_EQ(Narrow(text).rfind(c.text, 0), 0u) << Narrow(text);
        EXPECT_EQ(demo.Wait(0), -1) << "ended before the box was closed";
        PostMessageW(boxes[0], WM_COMMAND, IDOK, 0);
        EXPECT_EQ(demo.Wait(30000), c.status);
    }
}

// This process as a command prompt: a console of its own, which the programs
// it starts without handles share. Its standard handles come back at the end.
class PromptConsole {
  public:
    PromptConsole() {
        for (int i = 0; i < 3; ++i) saved_[i] = GetStdHandle(kWhich[i]);
        FreeConsole();
        ok_ = AllocConsole();
        screen_ =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    ~PromptConsole() {
        if (screen_ != INVALID_HANDLE_VALUE) CloseHandle(screen_);
        FreeConsole();
        for (int i = 0; i < 3; ++i) SetStdHandle(kWhich[i], saved_[i]);
    }
    bool Ok() const { return ok_ && screen_ != INVALID_HANDLE_VALUE; }
    void Clear() {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(screen_, &info);
        DWORD written = 0;
        FillConsoleOutputCharacterW(screen_, L' ', info.dwSize.X * info.dwSize.Y, COORD{0, 0},
                                    &written);
        SetConsoleCursorPosition(screen_, COORD{0, 0});
    }
    // What the screen shows, each run of blanks (line ends included) as one.
    std::string Text() const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(screen_, &info);
        std::wstring cells(static_cast<std::size_t>(info.dwSize.X) * info.dwSize.Y, L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen_, cells.data(), static_cast<DWORD>(cells.size()),
                                    COORD{0, 0}, &read);
        cells.resize(read);
        return Blanks(Narrow(cells));
    }
    static std::string Blanks(const std::string& text) {
        std::string out;
        for (const char ch : text) {
            const bool blank = ch == ' ' || ch == '\n' || ch == '\r' || ch == '\0';
            if (!blank)
                out += ch;
            else if (!out.empty() && out.back() != ' ')
                out += ' ';
        }
        return out;
    }

  private:
    static constexpr DWORD kWhich[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE saved_[3] = {};
    HANDLE screen_ = INVALID_HANDLE_VALUE;
    bool ok_ = false;
};

// Started from a prompt without redirection, a windowed program has no handles
// of its own: the table writes its help, lines and errors to the prompt's
// console, and shows no box.
TEST(DemoTableWindows, FromAPromptItWritesToThatConsole) {
    const DecklessCopy copy(L"quorvel-demo-prompt");
    PromptConsole console;
    ASSERT_TRUE(console.Ok()) << "no console: " << GetLastError();
    struct Case {
        std::vector<std::string> args;
        std::wstring exe;
        int status;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {{"--help"}, HostPath(QUORVEL_DEMO_TABLE), 0, {"Usage: quorvel-demo-table [options]"}},
        {{"--seed", "5", "--start-at-river", "--hands", "1", "--step-ms", "200"},
         HostPath(QUORVEL_DEMO_TABLE),
         0,
         {"seed: 5", "window: 0x", "stage: river hand: 1 seat:", "stage: none hand: 1"}},
        {{"--seed", "1"}, copy.exe.wstring(), 1, {"quorvel-demo-table: " + copy.MissingDeck()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        console.Clear();
        DemoTable demo(c.args, c.exe, Handles::None);
        const int status = demo.Wait(60000);
        const auto boxes = MessageBoxesOf(demo.Pid());
        EXPECT_TRUE(boxes.empty()) << "a message box instead of the console";
        EXPECT_EQ(status, c.status);
        const std::string screen = console.Text();
        for (const std::string& text : c.shown)
            EXPECT_NE(screen.find(PromptConsole::Blanks(text)), std::string::npos)
                << text << "\nnot in the console:\n"
                << screen;
    }
}

} // namespace
} // namespace quorvel::demo
