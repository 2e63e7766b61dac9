// The parts of the desktop layer that every platform shares: contexts, the
// desktop without a display, colours and file paths.
#include <gtest/gtest.h>

#include <filesystem>

#include "fake_desktop.h"
#include "platform/file_paths.h"
#include "platform/null_desktop.h"
#include "scratch_dir.h"

namespace quorvel::platform {
namespace {

namespace fs = std::filesystem;

TEST(ResolvePathNoCase, FindsTheExistingPathWhateverTheLetterCase) {
    ScratchDir dir;
    WriteFile(dir / "Client/Images/Ac.bmp", "x");
    // Where the file system ignores letter case (Windows) a path that differs
    // only in case exists as it is, so it comes back as asked.
    const bool caseBlind = fs::exists(dir / "CLIENT/IMAGES/AC.BMP");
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
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePathNoCase(c.asked), caseBlind ? c.asked : c.found) << c.asked;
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

TEST(ColorRefFromRgb, SwapsRedAndBlue) {
    EXPECT_EQ(ColorRefFromRgb(0x112233), 0x332211);
    EXPECT_EQ(ColorRefFromRgb(0xFFFFFF), 16777215);
    EXPECT_EQ(ColorRefFromRgb(0xFF000000 | 0x0000F4), 0xF40000);
}

} // namespace
} // namespace quorvel::platform
