#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fake_desktop.h"
#include "platform/file_paths.h"
#include "platform/linux_proc.h"
#include "platform/null_desktop.h"

namespace quorvel::platform {
namespace {

namespace fs = std::filesystem;

class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "quorvel-platform-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rest) const { return path_ + "/" + rest; }

  private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A Wine prefix with drive C: holding one poker client.
struct WinePrefix {
    ScratchDir dir;
    std::string prefix = dir / "wineprefix";
    std::string exe = prefix + "/drive_c/Program Files/PartyPoker/PartyGaming.exe";
    WinePrefix() {
        WriteFile(exe, "MZ");
        fs::create_directories(prefix + "/dosdevices");
        fs::create_directory_symlink("../drive_c", prefix + "/dosdevices/c:");
    }
};

TEST(ResolvePathNoCase, FindsTheExistingPathWhateverTheLetterCase) {
    ScratchDir dir;
    WriteFile(dir / "Client/Images/Ac.bmp", "x");
    struct Case {
        std::string asked;
        std::string found;
    };
    const Case cases[] = {
        {dir / "Client/Images/Ac.bmp", dir / "Client/Images/Ac.bmp"},
        {dir / "client/IMAGES/ac.BMP", dir / "Client/Images/Ac.bmp"},
        {dir / "CLIENT/images/", dir / "Client/Images/"},
        {dir / "client/Images/As.bmp", dir / "client/Images/As.bmp"}, // missing: as asked
        {dir / "Client/Images/Ac.bmp/x", dir / "Client/Images/Ac.bmp/x"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolvePathNoCase(c.asked), c.found) << c.asked;
}

TEST(WindowsPathInPrefix, MapsDriveLettersThroughTheDosDevices) {
    WinePrefix wine;
    const std::string resolved = fs::canonical(wine.exe).string();
    struct Case {
        std::string windowsPath;
        std::string expected;
    };
    const Case cases[] = {
        {"C:\\Program Files\\PartyPoker\\PartyGaming.exe", resolved},
        {"c:\\PROGRAM FILES\\partypoker\\partygaming.EXE", resolved},
        {"\\\\?\\C:\\Program Files\\PartyPoker\\PartyGaming.exe", resolved},
        {"C:/Program Files/PartyPoker/PartyGaming.exe", resolved},
        {"D:\\Poker\\party.exe", ""}, // drive not mapped
        {"Poker\\party.exe", ""},
        {"\\\\server\\share\\party.exe", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowsPathInPrefix(c.windowsPath, wine.prefix), c.expected) << c.windowsPath;
}

TEST(ProcessExePathFromProc, GivesTheWindowsProgramOfAWineProcess) {
    WinePrefix wine;
    ScratchDir proc;
    const std::string home = wine.dir / "home";
    fs::create_directories(home);
    fs::create_directory_symlink(wine.prefix, home + "/.wine");
    const std::string program = fs::canonical(wine.exe).string();
    const std::string viaHome = fs::canonical(home + "/.wine/drive_c").string() +
                                "/Program Files/PartyPoker/PartyGaming.exe";
    const std::string prefixEnv = std::string("WINEPREFIX=") + wine.prefix;
    using namespace std::string_literals;
    struct Case {
        const char* pid;
        const char* exe; // nullptr: no exe link
        std::string cmdline;
        std::string environ;
        std::string expected;
    };
    const Case cases[] = {
        {"100", "/usr/bin/xterm", "xterm\0-e\0sh\0"s, "", "/usr/bin/xterm"},
        {"200", "/usr/lib/wine/wine64-preloader",
         "C:\\Program Files\\PartyPoker\\PartyGaming.exe\0"s, prefixEnv + "\0HOME=/nowhere\0"s,
         program},
        {"201", "/usr/lib/wine/wine-preloader",
         "C:\\Program Files\\PartyPoker\\PartyGaming.exe /table 5\0"s, prefixEnv + "\0"s, program},
        {"202", "/usr/bin/wine", "/usr/bin/wine\0c:\\program files\\partypoker\\partygaming.exe\0"s,
         prefixEnv + "\0"s, program},
        {"203", "/usr/lib/wine/wine64", "C:\\Program Files\\PartyPoker\\PartyGaming.exe\0"s,
         "HOME=" + home + "\0"s, viaHome},
        {"204", "/usr/lib/wine/wine64-preloader", "D:\\elsewhere\\poker.exe\0"s, prefixEnv + "\0"s,
         "/usr/lib/wine/wine64-preloader"},
        {"205", nullptr, "", "", ""},
    };
    for (const Case& c : cases) {
        const std::string dir = proc / c.pid;
        fs::create_directories(dir);
        if (c.exe) fs::create_symlink(c.exe, dir + "/exe");
        WriteFile(dir + "/cmdline", c.cmdline);
        WriteFile(dir + "/environ", c.environ);
        EXPECT_EQ(ProcessExePathFromProc(std::stoul(c.pid), proc.path()), c.expected) << c.pid;
    }
}

TEST(ProcessExePathFromProc, ReadsARealProcessRunByAWineLoader) {
    // A stand-in loader: a copy of sleep under Wine's name, showing the Windows
    // program as its first argument the way Wine does.
    WinePrefix wine;
    const std::string loader = wine.dir / "wine64-preloader";
    fs::copy_file("/bin/sleep", loader);
    fs::permissions(loader, fs::perms::owner_all);
    const std::string prefixEnv = "WINEPREFIX=" + wine.prefix;

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const char* argv[] = {"C:\\Program Files\\PartyPoker\\PartyGaming.exe", "30", nullptr};
        const char* envp[] = {prefixEnv.c_str(), nullptr};
        ::execve(loader.c_str(), const_cast<char**>(argv), const_cast<char**>(envp));
        ::_exit(127);
    }
    std::string found;
    for (int i = 0; i < 200 && found != fs::canonical(wine.exe).string(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        found = ProcessExePathFromProc(static_cast<std::uint32_t>(child));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(found, fs::canonical(wine.exe).string());
}

TEST(ListProcesses, IncludesThisProcessWithItsName) {
    const auto processes = ListProcesses();
    const auto self = static_cast<std::uint32_t>(::getpid());
    std::string comm;
    std::getline(std::ifstream("/proc/self/comm"), comm);
    bool found = false;
    for (const ProcessEntry& p : processes) found = found || (p.pid == self && p.name == comm);
    EXPECT_TRUE(found);
    EXPECT_GT(processes.size(), 1u);
}

TEST(ProcessExePathFromProc, ReadsThisProcessAndNothingForAnUnknownOne) {
    EXPECT_EQ(ProcessExePathFromProc(static_cast<std::uint32_t>(::getpid())),
              fs::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(ProcessExePathFromProc(0x7FFFFFF0u), "");
}

// Device contexts on the fake desktop ------------------------------------------

TEST(DeviceContext, CannotBeHadForAWindowThatIsGoneAndIsGivenBackOnce) {
    FakeDesktop desktop;
    FakeWindow w;
    w.pixels = RgbImage(20, 10, 0x112233);
    const WindowId id = desktop.AddWindow(w);

    EXPECT_FALSE(desktop.GetDC(kNoWindow));
    EXPECT_FALSE(desktop.GetDC(id + 1));
    {
        DeviceContext dc = desktop.GetDC(id);
        ASSERT_TRUE(dc);
        EXPECT_EQ(desktop.GetPixel(dc, 19, 9), 0x332211);
        EXPECT_EQ(desktop.GetPixel(dc, 20, 9), CLR_INVALID);
        DeviceContext moved = std::move(dc);
        EXPECT_FALSE(dc);
        EXPECT_EQ(desktop.GetPixel(dc, 0, 0), CLR_INVALID);
        EXPECT_EQ(desktop.OpenContexts(), 1);

        desktop.CloseWindow(id);
        EXPECT_EQ(desktop.GetPixel(moved, 0, 0), CLR_INVALID);
        EXPECT_FALSE(desktop.CopyRect(moved, 0, 0, 2, 2));
    }
    EXPECT_EQ(desktop.OpenContexts(), 0);
    EXPECT_FALSE(desktop.GetDC(id));
}

TEST(DeviceContext, ReadsOnlyFromTheDesktopThatGaveIt) {
    FakeDesktop one, other;
    FakeWindow w;
    w.pixels = RgbImage(4, 4, 0xFFFFFF);
    const WindowId id = one.AddWindow(w);
    other.AddWindow(w);
    DeviceContext dc = one.GetDC(id);
    EXPECT_EQ(other.GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(one.GetPixel(dc, 0, 0), 0xFFFFFF);
}

// Without a display: no windows, and every window reads as one that has gone.
TEST(NullDesktop, HasNoWindowsAndReadsNothing) {
    NullDesktop desktop;
    EXPECT_FALSE(desktop.HasDisplay());
    EXPECT_TRUE(desktop.TopLevelWindows().empty());
    EXPECT_TRUE(desktop.Processes().empty());
    const WindowId some = 0x400001;
    EXPECT_FALSE(desktop.IsWindowVisible(some));
    EXPECT_EQ(desktop.WindowTitle(some), "");
    EXPECT_EQ(desktop.WindowProcessId(some), 0u);
    EXPECT_EQ(desktop.ProcessExePath(1), "");
    EXPECT_FALSE(desktop.GetWindowPlacement(some));
    EXPECT_FALSE(desktop.SetWindowPlacement(some, {0, 0, 10, 10}));
    DeviceContext dc = desktop.GetDC(some);
    EXPECT_FALSE(dc);
    EXPECT_EQ(desktop.GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_FALSE(desktop.CopyRect(dc, 0, 0, 13, 40));
}

TEST(CreateDesktop, FallsBackToNoDisplayWhenNoXServerCanBeReached) {
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    ::setenv("DISPLAY", ":9999", 1);
    const auto desktop = CreateDesktop();
    if (display)
        ::setenv("DISPLAY", saved.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
    ASSERT_TRUE(desktop);
    EXPECT_FALSE(desktop->HasDisplay());
    EXPECT_TRUE(desktop->TopLevelWindows().empty());
}

TEST(ColorRefFromRgb, SwapsRedAndBlue) {
    EXPECT_EQ(ColorRefFromRgb(0x112233), 0x332211);
    EXPECT_EQ(ColorRefFromRgb(0xFFFFFF), 16777215);
    EXPECT_EQ(ColorRefFromRgb(0xFF000000 | 0x0000F4), 0xF40000);
}

} // namespace
} // namespace quorvel::platform
