// The Linux side of the desktop layer: processes from /proc, Wine's loader and
// its drive mapping, and the X11 desktop's fallback.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/desktop.h"
#include "platform/linux_proc.h"
#include "platform/standard_streams.h"
#include "scratch_dir.h"

namespace quorvel::platform {
namespace {

namespace fs = std::filesystem;

// A Wine prefix with drive C: holding one poker client.
struct WinePrefix {
    ScratchDir dir;
    // dir is declared first, so the folder exists before these paths are built from it.
    std::string prefix = dir / "wineprefix";
    std::string exe = prefix + "/drive_c/Program Files/PartyPoker/PartyGaming.exe";
    WinePrefix() {
        WriteFile(exe, "MZ");
        fs::create_directories(prefix + "/dosdevices");
        // A relative link, as in a Wine prefix, so the c: drive follows the prefix wherever it
        // lies.
        fs::create_directory_symlink("../drive_c", prefix + "/dosdevices/c:");
    }
};

TEST(WindowsPathInPrefix, MapsDriveLettersThroughTheDosDevices) {
    WinePrefix wine;
    // canonical is used because the result is expected to come through the dosdevices link to the
    // real file.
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
    // The s literals keep the embedded NULs that separate /proc entries. Case 100 is an ordinary
    // program and keeps its exe link. Cases 200 and 201 show WINEPREFIX winning over HOME, and
    // arguments after the program within one entry. Case 202 is wine with the program as its
    // second entry. Case 203 has no WINEPREFIX and falls back to HOME's .wine. Case 204 has an
    // unmapped drive and keeps the loader's path. Case 205 has no exe link and gives "".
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
        // Each case gets its own pid folder under a fake proc root, which the second argument of
        // the call points at.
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
    // The copy makes the real /proc exe link name a file called wine64-preloader.
    fs::copy_file("/bin/sleep", loader);
    // The copy must be executable for execve.
    fs::permissions(loader, fs::perms::owner_all);
    const std::string prefixEnv = "WINEPREFIX=" + wine.prefix;

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // argv[0] carries the Windows path the way the loader shows it, and "30" is the seconds
        // sleep waits, long enough for the polling.
        const char* argv[] = {"C:\\Program Files\\PartyPoker\\PartyGaming.exe", "30", nullptr};
        const char* envp[] = {prefixEnv.c_str(), nullptr};
        ::execve(loader.c_str(), const_cast<char**>(argv), const_cast<char**>(envp));
        ::_exit(127);
    }
    std::string found;
    // Polls for up to 200 × 10 ms = 2 s, because until the child's execve has run, /proc shows it
    // as a copy of this test binary.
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
    // comm holds the name the kernel keeps for this process, which ListProcesses must match.
    std::getline(std::ifstream("/proc/self/comm"), comm);
    bool found = false;
    for (const ProcessEntry& p : processes) found = found || (p.pid == self && p.name == comm);
    EXPECT_TRUE(found);
    EXPECT_GT(processes.size(), 1u);
}

TEST(ProcessExePathFromProc, ReadsThisProcessAndNothingForAnUnknownOne) {
    EXPECT_EQ(ProcessExePathFromProc(static_cast<std::uint32_t>(::getpid())),
              fs::read_symlink("/proc/self/exe").string());
    // A pid no process has gives "".
    EXPECT_EQ(ProcessExePathFromProc(0x7FFFFFF0u), "");
}

TEST(CreateDesktop, FallsBackToNoDisplayWhenNoXServerCanBeReached) {
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    ::setenv("DISPLAY", ":9999", 1);
    const auto desktop = CreateDesktop();
    // DISPLAY is restored before any assertion, because a failing ASSERT returns at once and would
    // leave it changed for later tests.
    if (display)
        ::setenv("DISPLAY", saved.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
    ASSERT_TRUE(desktop);
    EXPECT_FALSE(desktop->HasDisplay());
    EXPECT_TRUE(desktop->TopLevelWindows().empty());
}

// Closed standard descriptors are opened on /dev/null before anything else can
// take them; open ones are left as they are. Each case runs in a child.
TEST(OpenClosedStandardStreams, PutsTheNullDeviceWhereADescriptorIsClosed) {
    // Device and inode numbers identify /dev/null, so a descriptor can be checked against it.
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    // The cases close stdout only, stderr only, all three, or none. Each runs in a forked child,
    // so the test runner's own streams are never touched.
    for (const std::vector<int>& closed : {std::vector<int>{1}, std::vector<int>{2},
                                           std::vector<int>{0, 1, 2}, std::vector<int>{}}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A pipe stands for an open stream that must stay what it was.
            int pipeEnds[2];
            // Each failure point exits with its own code, which the parent prints.
            if (::pipe(pipeEnds) != 0) ::_exit(10);
            struct stat kept {};
            ::fstat(pipeEnds[1], &kept);
            // All three become copies of the pipe's write end first, so a descriptor left open has
            // a known identity to check.
            for (int fd = 0; fd <= 2; ++fd) ::dup2(pipeEnds[1], fd);
            for (int fd : closed) ::close(fd);
            OpenClosedStandardStreams();
            // The next file opened does not land on 0, 1 or 2.
            if (::open("/dev/null", O_RDONLY) <= 2) ::_exit(11);
            for (int fd = 0; fd <= 2; ++fd) {
                struct stat now {};
                if (::fstat(fd, &now) != 0) ::_exit(12);
                const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
                const struct stat& expected = wasClosed ? null : kept;
                // Exit code 13, 14 or 15 names the descriptor, 0, 1 or 2, that ended up on the
                // wrong file.
                if (now.st_dev != expected.st_dev || now.st_ino != expected.st_ino)
                    ::_exit(13 + fd);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child killed by a signal fails here too, since WIFEXITED is then false.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << closed.size() << " closed: status " << WEXITSTATUS(status);
    }
}

} // namespace
} // namespace quorvel::platform
