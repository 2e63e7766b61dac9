// The Win32 backend against real windows (under Wine on Xvfb): windows made by
// this test, and the window of a second process, which is this executable
// started with --window-owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/win32_desktop.h"

// After the platform headers: wingdi.h makes CLR_INVALID a macro, and
// winuser.h makes CreateDesktop one.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef CLR_INVALID
#undef CreateDesktop

namespace quorvel::platform {
namespace {

constexpr wchar_t kClassName[] = L"QuorvelTestTable";
constexpr char kClassNameUtf8[] = "QuorvelTestTable";
// The class name reaches beyond ASCII, so that class names are converted to UTF-8.
constexpr wchar_t kOtherClassName[] = L"QuorvelTisch_Ü€日";
constexpr char kOtherClassNameUtf8[] = "QuorvelTisch_Ü€日";
// Two bytes, three bytes and a surrogate pair in UTF-16 (four bytes in UTF-8).
constexpr wchar_t kUnicodeTitle[] = L"Hold'em Ünïcødé €5 — 日本 🂡";
// Must hold the same characters as kUnicodeTitle, as UTF-8, since titles are compared against it.
constexpr char kUnicodeTitleUtf8[] = "Hold'em Ünïcødé €5 — 日本 🂡";
// main checks argv[1] for this to run the window owner instead of the tests.
constexpr char kOwnerFlag[] = "--window-owner";
// The client area of the other process's window: odd in both directions.
constexpr int kOtherWidth = 161;
constexpr int kOtherHeight = 97;

using Clock = std::chrono::steady_clock;

// The client area's picture: red follows x and green follows y, each step
// differing below 256 pixels, so a read shifted by one pixel shows.
std::uint32_t Pattern(int seed, int x, int y) {
    // Each channel is taken modulo 256. For seed 1 at (2, 3), red is 6 + 40 = 46, green is 15 + 90
    // = 105 and blue is (2 ^ 3) + 17 = 18, giving 0x2E6912.
    const auto r = static_cast<std::uint32_t>(x * 3 + seed * 40) & 0xFF;
    const auto g = static_cast<std::uint32_t>(y * 5 + seed * 90) & 0xFF;
    const auto b = static_cast<std::uint32_t>((x ^ y) + seed * 17) & 0xFF;
    // 0x00RRGGBB, which a 32-bit BI_RGB bitmap stores in memory as blue, green, red. Comparisons
    // with GetPixel go through ColorRefFromRgb.
    return (r << 16) | (g << 8) | b;
}

// Only the owner process sets this, so that closing its window ends its message loop.
bool g_quitOnDestroy = false;

LRESULT CALLBACK PatternWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // MakeWindow passes the seed as lpCreateParams, and it is kept in the window so WM_PAINT
        // can find it. The break still lets DefWindowProcW handle WM_NCCREATE, which window
        // creation needs.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        break;
    }
    case WM_ERASEBKGND:
        // Claiming the background is erased keeps anything from being drawn over the pattern
        // before WM_PAINT.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT client{};
        GetClientRect(hwnd, &client);
        const int seed = static_cast<int>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        const int w = client.right, h = client.bottom;
        // A client area of zero size, for example while minimized, gets no painting.
        if (w > 0 && h > 0) {
            std::vector<std::uint32_t> bits(static_cast<std::size_t>(w) * h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    bits[static_cast<std::size_t>(y) * w + x] = Pattern(seed, x, y);
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = w;
            // A negative height makes the bitmap top-down, so row 0 of bits is the top row, which
            // matches the y * w + x index.
            info.bmiHeader.biHeight = -h;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0,
                              static_cast<UINT>(h), bits.data(), &info, DIB_RGB_COLORS);
        }
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_DESTROY:
        if (g_quitOnDestroy) PostQuitMessage(0);
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Both classes share one window procedure. This runs in the test suite's setup, in the owner
// process and in the CreateDesktop test.
void RegisterClasses() {
    for (const wchar_t* name : {kClassName, kOtherClassName}) {
        WNDCLASSEXW cls{};
        cls.cbSize = sizeof(cls);
        cls.lpfnWndProc = PatternWindowProc;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        cls.lpszClassName = name;
        RegisterClassExW(&cls); // a second registration fails harmlessly
    }
}

void PumpMessages() {
    MSG msg;
    // Dispatches everything queued for this thread without blocking, so the test's own windows
    // paint and answer between checks.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// A top-level window with a client area of w x h at (left, top), frame around.
HWND MakeWindow(const wchar_t* title, const wchar_t* cls, int left, int top, int w, int h,
                int seed) {
    RECT outer{0, 0, w, h};
    // Grows the client rectangle to the outer size for this style with no menu, so the client area
    // comes out as exactly w × h.
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    return CreateWindowExW(0, cls, title, WS_OVERLAPPEDWINDOW, left, top, outer.right - outer.left,
                           outer.bottom - outer.top, nullptr, nullptr, GetModuleHandleW(nullptr),
                           reinterpret_cast<void*>(static_cast<INT_PTR>(seed)));
}

std::wstring OtherTitle(int seed) {
    // The owner and OtherProcessWindow both build the title this way, so it can be found by title.
    // Seed 3 gives the Unicode title followed by " #3".
    return std::wstring(kUnicodeTitle) + L" #" + std::to_wstring(seed);
}

std::wstring ThisExe() {
    // 32768 wide characters is the longest extended path, and the string is cut to the length
    // actually returned.
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

std::string Lower(std::string text) {
    // Only ASCII letters change. The bytes of UTF-8 characters stay as they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// UTF-8 by the standard library, not by the backend's own conversion.
std::string Utf8Path(const std::wstring& path) {
    // u8string gives char8_t text, which is copied byte by byte into a plain string.
    const std::u8string text = std::filesystem::path(path).u8string();
    return std::string(text.begin(), text.end());
}

// Waits for a condition another process or the window system brings about.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto deadline = Clock::now() + limit;
    // The condition is checked before the first wait. Between tries, messages are pumped so this
    // thread's windows keep answering, then it sleeps 20 ms.
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        PumpMessages();
        Sleep(20);
    }
    return true;
}

WindowRect ScreenRect(HWND hwnd) {
    RECT r{};
    // The outer rectangle in screen coordinates, frame included.
    GetWindowRect(hwnd, &r);
    return WindowRect{r.left, r.top, r.right, r.bottom};
}

// The first pixel of picture (read from (x0, y0) of a window painted with
// seed) that differs from the pattern; empty when there is none.
std::string FirstMismatch(const RgbImage& picture, int seed, int x0, int y0) {
    // Scans row by row. The message gives both values in decimal, as 0xRRGGBB numbers, because
    // pictures are compared with Pattern directly.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.At(x, y) != Pattern(seed, x0 + x, y0 + y))
                return "at " + std::to_string(x0 + x) + "," + std::to_string(y0 + y) + ": " +
                       std::to_string(picture.At(x, y)) + " instead of " +
                       std::to_string(Pattern(seed, x0 + x, y0 + y));
    return {};
}

class TestWindow {
  public:
    TestWindow(const wchar_t* title, int left, int top, int w, int h, int seed = 1,
               const wchar_t* cls = kClassName)
        : hwnd_(MakeWindow(title, cls, left, top, w, h, seed)), width_(w), height_(h), seed_(seed) {
        if (!hwnd_)
            throw std::runtime_error("CreateWindowExW failed (no X server? run under xvfb-run)");
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    ~TestWindow() { Destroy(); }

    void Show(int command = SW_SHOWNORMAL) {
        ShowWindow(hwnd_, command);
        // UpdateWindow sends WM_PAINT at once, so the pattern is there before the test reads.
        UpdateWindow(hwnd_);
        PumpMessages();
    }
    void Destroy() {
        // The IsWindow check makes a second call harmless, since the destructor calls it again.
        // hwnd_ is kept, so id() still gives the old value after the window is destroyed.
        if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
        PumpMessages();
    }
    HWND hwnd() const { return hwnd_; }
    // The window handle goes through uintptr_t to become a WindowId.
    WindowId id() const { return static_cast<WindowId>(reinterpret_cast<std::uintptr_t>(hwnd_)); }
    int width() const { return width_; }
    int height() const { return height_; }
    int seed() const { return seed_; }

  private:
    HWND hwnd_;
    int width_, height_, seed_;
};

// A copy of this executable under a name beyond ASCII, removed at the end.
class ExeCopy {
  public:
    explicit ExeCopy(const std::wstring& name) {
        std::wstring folder(MAX_PATH + 1, L'\0');
        // The buffer is cut to the returned length. GetTempPathW ends the folder with a backslash,
        // so the name can be appended directly.
        folder.resize(GetTempPathW(static_cast<DWORD>(folder.size()), folder.data()));
        path_ = folder + name;
        // FALSE lets the copy overwrite a file left by an earlier run.
        if (!CopyFileW(ThisExe().c_str(), path_.c_str(), FALSE))
            throw std::runtime_error("cannot copy the test executable");
    }
    ExeCopy(const ExeCopy&) = delete;
    ExeCopy& operator=(const ExeCopy&) = delete;
    ~ExeCopy() { DeleteFileW(path_.c_str()); }
    const std::wstring& path() const { return path_; }

  private:
    std::wstring path_;
};

// The window of another process: this executable run with --window-owner.
class OtherProcessWindow {
  public:
    OtherProcessWindow(int seed, int left, int top, const std::wstring& exe = ThisExe())
        : seed_(seed) {
        // Becomes the owner's argv[1] to argv[5]: the flag, the test's pid, the seed, left and
        // top.
        std::wstring command =
            L"\"" + exe + L"\" --window-owner " + std::to_wstring(GetCurrentProcessId()) + L" " +
            std::to_wstring(seed) + L" " + std::to_wstring(left) + L" " + std::to_wstring(top);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        // CreateProcessW may write to the command line, so a non-const buffer is passed.
        if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &info))
            throw std::runtime_error("cannot start the window owner");
        // Only the process handle is needed, for waiting and killing.
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        pid_ = info.dwProcessId;
        const std::wstring title = OtherTitle(seed);
        // Polls for up to 30 s until the window is found by its class and title and is visible.
        WaitFor([&] {
            hwnd_ = FindWindowW(kOtherClassName, title.c_str());
            return hwnd_ && IsWindowVisible(hwnd_);
        });
        // A constructor that throws gets no destructor call, so the process is ended and its
        // handle closed here.
        if (!hwnd_) {
            Kill();
            CloseHandle(process_);
            throw std::runtime_error("the window owner shows no window");
        }
    }
    OtherProcessWindow(const OtherProcessWindow&) = delete;
    OtherProcessWindow& operator=(const OtherProcessWindow&) = delete;
    ~OtherProcessWindow() {
        if (!process_) return;
        // WM_CLOSE destroys the window by default, WM_DESTROY then posts WM_QUIT in the owner, and
        // its loop returns. After 10 s the process is killed instead.
        PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process_, 10000) != WAIT_OBJECT_0) Kill();
        CloseHandle(process_);
    }
    // Ends the process at once, as a client that crashes.
    void Kill() {
        TerminateProcess(process_, 1);
        // Waits for the process to end. Its windows may go away after that, so tests also wait on
        // IsWindow.
        WaitForSingleObject(process_, 10000);
    }

    HWND hwnd() const { return hwnd_; }
    WindowId id() const { return static_cast<WindowId>(reinterpret_cast<std::uintptr_t>(hwnd_)); }
    std::uint32_t pid() const { return pid_; }
    int seed() const { return seed_; }

  private:
    HANDLE process_ = nullptr;
    std::uint32_t pid_ = 0;
    HWND hwnd_ = nullptr;
    int seed_;
};

// The second process: shows one window until it is closed or the test ends.
int RunWindowOwner(int argc, char** argv) {
    // Exit code 2 means too few arguments and 3 means no window could be made.
    if (argc < 6) return 2;
    const auto parentPid = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10));
    const int seed = std::atoi(argv[3]);
    RegisterClasses();
    g_quitOnDestroy = true;
    // A SYNCHRONIZE handle is signalled when the test process ends. If it cannot be opened, the
    // loop waits for messages alone.
    HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, parentPid);
    HWND hwnd = MakeWindow(OtherTitle(seed).c_str(), kOtherClassName, std::atoi(argv[4]),
                           std::atoi(argv[5]), kOtherWidth, kOtherHeight, seed);
    if (!hwnd) return 3;
    // SW_SHOWNOACTIVATE keeps the owner's window from taking the focus from the test's windows.
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    for (;;) {
        const DWORD woke =
            MsgWaitForMultipleObjects(parent ? 1 : 0, &parent, FALSE, INFINITE, QS_ALLINPUT);
        // With no handle, WAIT_OBJECT_0 is also the value for messages arriving, so it only means
        // the test ended when parent is set.
        if (parent && woke == WAIT_OBJECT_0) return 0; // the test is over
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT is posted when the window is destroyed, which the destructor's WM_CLOSE
            // brings about.
            if (msg.message == WM_QUIT) return 0;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

class Win32DesktopTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { RegisterClasses(); }
    void SetUp() override {
        desktop_ = Win32Desktop::Open();
        ASSERT_NE(desktop_, nullptr);
    }
    void TearDown() override {
        if (desktop_) {
            // Every test must give back each context and bitmap it took.
            EXPECT_EQ(desktop_->GdiObjectsHeld(), 0) << "a DC or bitmap was kept";
        }
    }
    bool Listed(WindowId id) {
        const auto windows = desktop_->TopLevelWindows();
        return std::find(windows.begin(), windows.end(), id) != windows.end();
    }
    std::ptrdiff_t ListedAt(const std::vector<WindowId>& windows, WindowId id) {
        // An absent id gives windows.size(), which places it after every listed window.
        return std::find(windows.begin(), windows.end(), id) - windows.begin();
    }

    std::unique_ptr<Win32Desktop> desktop_;
};

TEST_F(Win32DesktopTest, FindsItsWindowsWithTheirTitlesAndClasses) {
    const std::wstring longTitle = std::wstring(600, L'x') + L" Hold'em $";
    struct Case {
        const char* name;
        std::wstring title;
        std::string titleUtf8;
        const wchar_t* cls;
        std::string clsUtf8;
        bool shown;
    };
    const Case cases[] = {
        {"plain", L"Hold'em $0.50/$1 - Table 7", "Hold'em $0.50/$1 - Table 7", kClassName,
         kClassNameUtf8, true},
        {"beyond ASCII", kUnicodeTitle, kUnicodeTitleUtf8, kOtherClassName, kOtherClassNameUtf8,
         true},
        {"longer than a fixed buffer", longTitle, std::string(600, 'x') + " Hold'em $", kClassName,
         kClassNameUtf8, true},
        {"untitled", L"", "", kClassName, kClassNameUtf8, true},
        {"hidden", L"Hold'em $ hidden", "Hold'em $ hidden", kClassName, kClassNameUtf8, false},
    };
    std::vector<std::unique_ptr<TestWindow>> windows;
    for (const Case& c : cases) {
        // Windows stand 60 px apart so none covers another.
        const int left = 20 + 60 * static_cast<int>(windows.size());
        windows.push_back(
            std::make_unique<TestWindow>(c.title.c_str(), left, 40, 50, 30, 1, c.cls));
        // The hidden window is never shown, and yet every case, the hidden one too, must appear in
        // the list.
        if (c.shown) windows.back()->Show();
    }
    const auto listed = desktop_->TopLevelWindows();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const WindowId id = windows[i]->id();
        EXPECT_NE(std::find(listed.begin(), listed.end(), id), listed.end());
        EXPECT_EQ(desktop_->IsWindowVisible(id), c.shown);
        EXPECT_EQ(desktop_->WindowTitle(id), c.titleUtf8);
        EXPECT_EQ(desktop_->WindowClassName(id), c.clsUtf8);
        EXPECT_EQ(desktop_->WindowProcessId(id), GetCurrentProcessId());
    }

    // The list is in the window manager's order: top of the stack first.
    const WindowId a = windows[0]->id(), b = windows[1]->id();
    // The order flips and flips back, so a list that does not follow the stack fails at least
    // once.
    for (const bool aOnTop : {true, false, true}) {
        SetWindowPos(windows[aOnTop ? 0 : 1]->hwnd(), HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        PumpMessages();
        const auto now = desktop_->TopLevelWindows();
        EXPECT_EQ(ListedAt(now, a) < ListedAt(now, b), aOnTop);
    }
}

TEST_F(Win32DesktopTest, ReadsTheOwnerAndItsExecutableForThisAndAnotherProcess) {
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    // The pid in the name keeps parallel runs from sharing one file. It is declared before
    // otherRenamed, so its process has ended before the file is deleted.
    const ExeCopy renamed(L"Quorvel Tést 桌面 " + pid + L".exe");
    const OtherProcessWindow other(3, 700, 500);
    const OtherProcessWindow otherRenamed(11, 700, 300, renamed.path());
    TestWindow mine(L"Hold'em $ mine", 20, 40, 120, 80);
    mine.Show();
    const std::string exe = Utf8Path(ThisExe());
    // The expected executable names below depend on this binary's file name.
    ASSERT_EQ(Lower(exe.substr(exe.find_last_of('\\') + 1)), "test_win32_desktop.exe");

    struct Case {
        const char* name;
        WindowId window;
        std::uint32_t pid;
        std::string title;
        std::string cls;
        std::string exe;
        std::string exeName;
    };
    const Case cases[] = {
        {"this process", mine.id(), GetCurrentProcessId(), "Hold'em $ mine", kClassNameUtf8, exe,
         "test_win32_desktop.exe"},
        {"another process", other.id(), other.pid(), std::string(kUnicodeTitleUtf8) + " #3",
         kOtherClassNameUtf8, exe, "test_win32_desktop.exe"},
        {"another process, its executable named beyond ASCII", otherRenamed.id(),
         otherRenamed.pid(), std::string(kUnicodeTitleUtf8) + " #11", kOtherClassNameUtf8,
         Utf8Path(renamed.path()),
         "Quorvel Tést 桌面 " + std::to_string(GetCurrentProcessId()) + ".exe"},
    };
    // Read once, after all three owners are running.
    const auto processes = desktop_->Processes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Listed(c.window));
        EXPECT_TRUE(desktop_->IsWindowVisible(c.window));
        EXPECT_EQ(desktop_->WindowTitle(c.window), c.title);
        EXPECT_EQ(desktop_->WindowClassName(c.window), c.cls);
        const std::uint32_t owner = desktop_->WindowProcessId(c.window);
        EXPECT_EQ(owner, c.pid);
        // Wine gives the path on its drive Z:, in whatever letter case.
        EXPECT_EQ(Lower(desktop_->ProcessExePath(owner)), Lower(c.exe));
        // The process list must hold the owner's pid under its executable's file name, compared
        // without regard to letter case.
        EXPECT_TRUE(std::any_of(processes.begin(), processes.end(), [&](const ProcessEntry& p) {
            return p.pid == owner && Lower(p.name) == Lower(c.exeName);
        }));
    }
    // Makes sure the second window really belongs to another process.
    EXPECT_NE(other.pid(), GetCurrentProcessId());
    EXPECT_EQ(desktop_->ProcessExePath(0), "");
    EXPECT_EQ(desktop_->ProcessExePath(0x7FFFFFF0u), "");
}

TEST_F(Win32DesktopTest, AWindowThatIsGoneReadsAsGone) {
    TestWindow window(L"Hold'em $ closing", 20, 40, 120, 80);
    window.Show();
    const WindowId destroyed = window.id();
    window.Destroy();
    // id() still gives the destroyed window's old handle, and kNoWindow must read as gone just the
    // same.
    for (WindowId id : {destroyed, kNoWindow}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Listed(id));
        EXPECT_FALSE(desktop_->IsWindowVisible(id));
        EXPECT_EQ(desktop_->WindowTitle(id), "");
        EXPECT_EQ(desktop_->WindowClassName(id), "");
        EXPECT_EQ(desktop_->WindowProcessId(id), 0u);
        EXPECT_FALSE(desktop_->GetWindowPlacement(id));
        EXPECT_FALSE(desktop_->SetWindowPlacement(id, WindowRect{0, 0, 10, 10}));
        EXPECT_FALSE(desktop_->GetDC(id));
    }
}

// Both GetPixel and CopyRect give the client area's pixels exactly, and fail
// for any point or rectangle that is not wholly inside it.
void ExpectClientAreaReadsExactly(Win32Desktop& desktop, WindowId id, int w, int h, int seed) {
    DeviceContext dc = desktop.GetDC(id);
    ASSERT_TRUE(dc);
    // One DC is held, and it counts as one object.
    EXPECT_EQ(desktop.GdiObjectsHeld(), 1);
    // The other process paints in its own time.
    ASSERT_TRUE(WaitFor([&] {
        // Reads are repeated until the far corner shows the pattern, and only then are the checks
        // below made.
        return desktop.GetPixel(dc, w - 1, h - 1) == ColorRefFromRgb(Pattern(seed, w - 1, h - 1));
    }));

    struct Point {
        int x, y;
    };
    // The four corners, the centre and an inner point.
    for (Point p : {Point{0, 0}, Point{w - 1, 0}, Point{0, h - 1}, Point{w - 1, h - 1},
                    Point{w / 2, h / 2}, Point{7, 9}})
        EXPECT_EQ(desktop.GetPixel(dc, p.x, p.y), ColorRefFromRgb(Pattern(seed, p.x, p.y)))
            << p.x << "," << p.y;
    // One pixel past each edge, or before it, must fail.
    for (Point p : {Point{-1, 0}, Point{0, -1}, Point{w, 0}, Point{0, h}, Point{w, h}})
        EXPECT_EQ(desktop.GetPixel(dc, p.x, p.y), CLR_INVALID) << p.x << "," << p.y;

    struct Rect {
        const char* name;
        int x, y, w, h;
        bool readable;
    };
    // With a 203 × 151 area, the corner strip starts at (190, 110) and ends exactly at the edges.
    // "Past the right edge" ends at w + 5.
    const Rect rects[] = {
        {"whole client area", 0, 0, w, h, true},
        {"card strip", 7, 9, 13, 41, true},
        {"strip in the bottom right corner", w - 13, h - 41, 13, 41, true},
        {"one row, odd width", 1, 0, w - 1, 1, true},
        {"last pixel", w - 1, h - 1, 1, 1, true},
        {"past the right edge", w - 5, 0, 10, 10, false},
        {"past the bottom", 0, h - 3, 13, 41, false},
        {"left of the area", -1, 0, 13, 41, false},
        {"above the area", 0, -1, 13, 41, false},
        {"wholly outside", w, h, 1, 1, false},
    };
    for (const Rect& r : rects) {
        SCOPED_TRACE(r.name);
        const auto picture = desktop.CopyRect(dc, r.x, r.y, r.w, r.h);
        // A rectangle that reads when it should not, or the other way round, stops at once under
        // its trace name.
        ASSERT_EQ(picture.has_value(), r.readable);
        if (!picture) continue;
        EXPECT_EQ(picture->width, r.w);
        EXPECT_EQ(picture->height, r.h);
        EXPECT_EQ(FirstMismatch(*picture, seed, r.x, r.y), "");
    }
    // Copying leaves only the one DC held.
    EXPECT_EQ(desktop.GdiObjectsHeld(), 1);
}

TEST_F(Win32DesktopTest, ReadsTheClientAreaOfItsOwnWindowExactly) {
    TestWindow window(L"Hold'em $ pixels", 30, 40, 203, 151, 2);
    window.Show();
    RECT client{};
    GetClientRect(window.hwnd(), &client);
    // Makes sure the client area is exactly the size asked for, which the exact reads depend on.
    ASSERT_EQ(client.right, 203);
    ASSERT_EQ(client.bottom, 151);
    ExpectClientAreaReadsExactly(*desktop_, window.id(), 203, 151, 2);
}

TEST_F(Win32DesktopTest, ReadsTheClientAreaOfAWindowOfAnotherProcessExactly) {
    OtherProcessWindow other(4, 700, 500);
    // The owner's client area is 161 × 97, painted with the seed given on its command line.
    ExpectClientAreaReadsExactly(*desktop_, other.id(), kOtherWidth, kOtherHeight, 4);
}

TEST_F(Win32DesktopTest, AHiddenOrMinimizedWindowReadsNothingUntilShownAgain) {
    for (int state : {SW_HIDE, SW_MINIMIZE}) {
        SCOPED_TRACE(state == SW_HIDE ? "hidden" : "minimized");
        TestWindow window(L"Hold'em $ away", 30, 40, 120, 80, 5);
        window.Show();
        DeviceContext dc = desktop_->GetDC(window.id());
        ASSERT_TRUE(dc);
        EXPECT_EQ(desktop_->GetPixel(dc, 3, 4), ColorRefFromRgb(Pattern(5, 3, 4)));

        window.Show(state);
        // The context stays valid while the window is away, but reads fail.
        EXPECT_EQ(desktop_->GetPixel(dc, 3, 4), CLR_INVALID);
        EXPECT_FALSE(desktop_->CopyRect(dc, 0, 0, 13, 41));
        EXPECT_TRUE(desktop_->GetDC(window.id())) << "the window still exists";

        // The same context reads again once the window is restored, without a new GetDC.
        window.Show(SW_RESTORE);
        EXPECT_EQ(desktop_->GetPixel(dc, 3, 4), ColorRefFromRgb(Pattern(5, 3, 4)));
        const auto strip = desktop_->CopyRect(dc, 0, 0, 13, 41);
        ASSERT_TRUE(strip);
        EXPECT_EQ(FirstMismatch(*strip, 5, 0, 0), "");
    }
}

TEST_F(Win32DesktopTest, AContextHeldAcrossTheWindowsEndReadsNothingAndIsGivenBackSafely) {
    struct Case {
        const char* name;
        bool otherProcess;
    };
    for (const Case c :
         {Case{"destroyed by its thread", false}, Case{"its process killed", true}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TestWindow> mine;
        std::unique_ptr<OtherProcessWindow> other;
        WindowId id = kNoWindow;
        int seed = 0;
        if (c.otherProcess) {
            other = std::make_unique<OtherProcessWindow>(6, 700, 500);
            id = other->id();
            seed = 6;
        } else {
            mine = std::make_unique<TestWindow>(L"Hold'em $ ending", 30, 40, 120, 80, 7);
            mine->Show();
            id = mine->id();
            seed = 7;
        }
        DeviceContext dc = desktop_->GetDC(id);
        ASSERT_TRUE(dc);
        ASSERT_TRUE(WaitFor(
            [&] { return desktop_->GetPixel(dc, 5, 5) == ColorRefFromRgb(Pattern(seed, 5, 5)); }));

        if (other) {
            other->Kill();
            // The window can outlive the process briefly, so the reads wait until it is gone.
            ASSERT_TRUE(WaitFor([&] { return !IsWindow(other->hwnd()); }));
        } else {
            mine->Destroy();
        }
        // Repeated reads must keep failing and leave the count as it was.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(desktop_->GetPixel(dc, 5, 5), CLR_INVALID);
            EXPECT_FALSE(desktop_->CopyRect(dc, 0, 0, 13, 41));
        }
        EXPECT_FALSE(desktop_->GetDC(id));
        // The context of a window that is gone still counts until it is released.
        EXPECT_EQ(desktop_->GdiObjectsHeld(), 1);
        dc.Release();
        // A second Release does nothing, and the count stays at 0.
        dc.Release();
        EXPECT_EQ(desktop_->GdiObjectsHeld(), 0);
    }
}

TEST_F(Win32DesktopTest, AWindowDestroyedMidCaptureGivesNoPictureAndKeepsNothing) {
    TestWindow window(L"Hold'em $ mid-capture", 30, 40, 120, 80, 8);
    window.Show();
    DeviceContext dc = desktop_->GetDC(window.id());
    ASSERT_TRUE(dc);
    int heldDuringCapture = 0;
    // The hook runs inside CopyRect while the capture's objects are held, and it destroys the
    // window right then.
    desktop_->SetCaptureHookForTest([&] {
        heldDuringCapture = desktop_->GdiObjectsHeld();
        window.Destroy();
    });
    EXPECT_FALSE(desktop_->CopyRect(dc, 0, 0, 13, 41));
    // Cleared, so later captures run without the hook.
    desktop_->SetCaptureHookForTest(nullptr);
    EXPECT_EQ(heldDuringCapture, 3) << "the window's DC, a memory DC and its bitmap";
    EXPECT_EQ(desktop_->GdiObjectsHeld(), 1);
    EXPECT_EQ(desktop_->GetPixel(dc, 5, 5), CLR_INVALID);
    dc.Release();
    EXPECT_EQ(desktop_->GdiObjectsHeld(), 0);
}

TEST_F(Win32DesktopTest, PlacementRoundTripKeepsTheShowState) {
    struct Case {
        const char* name;
        int show; // -1: never shown
    };
    const Case cases[] = {
        {"normal", SW_SHOWNORMAL},
        {"hidden", -1},
        {"minimized", SW_SHOWMINIMIZED},
        {"maximized", SW_SHOWMAXIMIZED},
    };
    // The user works in another window, which keeps the focus.
    TestWindow active(L"Hold'em $ active", 700, 500, 60, 40);
    active.Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWindow window(L"Hold'em $ placed", 300, 200, 180, 120);
        if (c.show >= 0) window.Show(c.show);
        const HWND hwnd = window.hwnd();
        // The show state is recorded before placing, and placing must keep it.
        const bool visible = IsWindowVisible(hwnd), iconic = IsIconic(hwnd),
                   zoomed = IsZoomed(hwnd);
        if (c.show == SW_SHOWNORMAL) {
            // The outer rectangle in screen coordinates, frame included.
            EXPECT_EQ(desktop_->GetWindowPlacement(window.id()), ScreenRect(hwnd));
        }
        // Focus is set for each case, since showing the new window may have activated it.
        SetForegroundWindow(active.hwnd());
        PumpMessages();
        ASSERT_EQ(GetForegroundWindow(), active.hwnd());

        // 317 wide and 229 tall, with its upper-left corner at (4, 0).
        const WindowRect target{4, 0, 4 + 317, 229};
        ASSERT_TRUE(desktop_->SetWindowPlacement(window.id(), target));
        PumpMessages();
        EXPECT_EQ(desktop_->GetWindowPlacement(window.id()), target);
        EXPECT_EQ(IsWindowVisible(hwnd) != FALSE, visible);
        EXPECT_EQ(IsIconic(hwnd) != FALSE, iconic);
        EXPECT_EQ(IsZoomed(hwnd) != FALSE, zoomed);
        EXPECT_EQ(GetForegroundWindow(), active.hwnd());

        // A rectangle of zero width and one with left past right are both refused, and the earlier
        // placement stays.
        for (const WindowRect& empty : {WindowRect{4, 0, 4, 120}, WindowRect{50, 60, 40, 100}})
            EXPECT_FALSE(desktop_->SetWindowPlacement(window.id(), empty));
        EXPECT_EQ(desktop_->GetWindowPlacement(window.id()), target);

        // Restored, the window stands where it was placed.
        window.Show(SW_SHOWNORMAL);
        // In the hidden, minimized and maximized cases too, the placement set where the window
        // stands once restored.
        EXPECT_EQ(ScreenRect(hwnd), target);
    }
}

// The client area lies inside the frame and title bar, in the placement's
// coordinates; the work area starts at their origin.
TEST_F(Win32DesktopTest, ClientAreaLiesInsideTheFrameAndTheWorkAreaStartsAtZero) {
    TestWindow window(L"Hold'em $ framed", 300, 200, 180, 120);
    window.Show(SW_SHOWNORMAL);
    const HWND hwnd = window.hwnd();
    RECT client{};
    POINT origin{0, 0};
    ASSERT_TRUE(GetClientRect(hwnd, &client) && ClientToScreen(hwnd, &origin));
    const auto outer = desktop_->GetWindowPlacement(window.id());
    const auto inner = desktop_->ClientArea(window.id());
    ASSERT_TRUE(outer && inner);
    const WindowRect frame = ScreenRect(hwnd);
    // The client origin's offset within the frame, carried into the placement's coordinates. For a
    // window whose placement is its screen rectangle, outer->left equals frame.left, so left is
    // origin.x.
    const int left = outer->left + origin.x - frame.left, top = outer->top + origin.y - frame.top;
    EXPECT_EQ(*inner, (WindowRect{left, top, left + client.right, top + client.bottom}));
    EXPECT_GT(inner->top, outer->top) << "below the title bar";
    EXPECT_LT(inner->right, outer->right + 1);
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // The work area is given with its origin at (0, 0) and the system work area's size.
    EXPECT_EQ(desktop_->WorkArea(),
              (WindowRect{0, 0, work.right - work.left, work.bottom - work.top}));
    window.Destroy();
    // A destroyed window has no client area.
    EXPECT_FALSE(desktop_->ClientArea(window.id()));
}

TEST_F(Win32DesktopTest, PlacesAWindowOfAnotherProcess) {
    OtherProcessWindow other(9, 700, 500);
    const WindowRect target{4, 0, 4 + 250, 170};
    ASSERT_TRUE(desktop_->SetWindowPlacement(other.id(), target));
    // The request may be carried out by the other process in its own time.
    EXPECT_TRUE(WaitFor([&] { return desktop_->GetWindowPlacement(other.id()) == target; }))
        << "placement stayed elsewhere";
    EXPECT_EQ(ScreenRect(other.hwnd()), target);
    EXPECT_TRUE(desktop_->IsWindowVisible(other.id()));
    // Placement must not minimize the window.
    EXPECT_FALSE(IsIconic(other.hwnd()));
}

TEST_F(Win32DesktopTest, ManyCapturesAndLookupsKeepNothing) {
    TestWindow window(L"Hold'em $ busy", 30, 40, 203, 151, 10);
    window.Show();
    const DWORD gdiBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    // The offsets keep each 13 × 41 strip inside 203 × 151: the largest is at (189, 109), ending
    // at 202 and 150.
    for (int i = 0; i < 500; ++i) {
        DeviceContext dc = desktop_->GetDC(window.id());
        ASSERT_TRUE(dc);
        const auto strip = desktop_->CopyRect(dc, i % 190, i % 110, 13, 41);
        ASSERT_TRUE(strip);
        ASSERT_EQ(FirstMismatch(*strip, 10, i % 190, i % 110), "") << "capture " << i;
        // Starting at x 200, a 13-pixel strip runs past the 203-pixel width.
        ASSERT_FALSE(desktop_->CopyRect(dc, 200, 0, 13, 41));
        ASSERT_EQ(desktop_->GetPixel(dc, i % 203, 0), ColorRefFromRgb(Pattern(10, i % 203, 0)));
        // Only the loop's DC is held. It is given back when dc leaves scope at the end of each
        // pass.
        ASSERT_EQ(desktop_->GdiObjectsHeld(), 1);
    }
    EXPECT_EQ(desktop_->GdiObjectsHeld(), 0);
    // Always 0 under Wine; on Windows it would show a leak the count missed.
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdiBefore + 5);

    // The process lookups close their snapshot and process handles. Wine's
    // GetProcessHandleCount answers 0; the next handle made shows leaks too,
    // as free slots of the handle table are used first.
    desktop_->Processes();
    // These calls come before the handle counts, so anything a first call sets up once is not
    // taken for a leak.
    desktop_->ProcessExePath(GetCurrentProcessId());
    auto nextHandle = [] {
        // Since free slots are used first, the value of a new handle shows whether handles were
        // left open in between.
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        CloseHandle(event);
        return reinterpret_cast<std::uintptr_t>(event);
    };
    DWORD countBefore = 0, countAfter = 0;
    ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &countBefore));
    const std::uintptr_t handleBefore = nextHandle();
    for (int i = 0; i < 200; ++i) {
        ASSERT_FALSE(desktop_->Processes().empty());
        ASSERT_NE(desktop_->ProcessExePath(GetCurrentProcessId()), "");
    }
    ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &countAfter));
    EXPECT_LE(countAfter, countBefore + 5);
    // Handle values step by 4, so eight leaked handles move the next one by at most 32.
    EXPECT_LE(nextHandle(), handleBefore + 8 * 4) << "more than eight handles (values step by 4)";
}

TEST(CreateDesktop, GivesTheWin32DesktopOfTheSession) {
    RegisterClasses();
    const auto desktop = CreateDesktop();
    ASSERT_NE(dynamic_cast<Win32Desktop*>(desktop.get()), nullptr);
    EXPECT_TRUE(desktop->HasDisplay());
    // Never shown, and yet the list must hold it.
    TestWindow window(L"Hold'em $ session", 30, 40, 50, 30);
    const auto windows = desktop->TopLevelWindows();
    EXPECT_NE(std::find(windows.begin(), windows.end(), window.id()), windows.end());
}

} // namespace
} // namespace quorvel::platform

int main(int argc, char** argv) {
    // The owner flag is checked before gtest starts, so the child process runs no tests.
    if (argc > 1 && std::string(argv[1]) == quorvel::platform::kOwnerFlag)
        return quorvel::platform::RunWindowOwner(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
