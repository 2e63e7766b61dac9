// The X11 backend against a real X server (run under Xvfb): a table window
// made by this test on a connection of its own, read through the backend.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "deck.h"
#include "platform/x11_desktop.h"
#include "recording_front_end.h"
#include "table/recognizer.h"
#include "tracker/hand_tracker.h"

// Last: Xlib's macros (Status, None, Bool) must not reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quorvel::platform {
namespace {

// Where our deck's tables put the cards.
constexpr const ClientProfile& P = kPartyPokerProfile;

namespace fs = std::filesystem;

// A top-level window of another client: its own connection, so that what it
// does reaches the backend's connection only through the server.
class TestWindow {
  public:
    // Opens its own display connection, creates the window at (x, y) at the picture's size and
    // paints it, but leaves it unmapped. It throws when no display can be opened.
    TestWindow(int x, int y, const RgbImage& picture)
        : width_(picture.width), height_(picture.height) {
        display_ = XOpenDisplay(nullptr);
        if (!display_) throw std::runtime_error("cannot open the display");
        const int screen = DefaultScreen(display_);
        XSetWindowAttributes attributes{};
        attributes.background_pixel = BlackPixel(display_, screen);
        // StructureNotifyMask is what lets Map wait for the MapNotify event on this connection.
        attributes.event_mask = StructureNotifyMask;
        // Windows of tests running beside this one may cover it.
        attributes.backing_store = Always;
        window_ = XCreateWindow(display_, RootWindow(display_, screen), x, y,
                                static_cast<unsigned>(width_), static_cast<unsigned>(height_), 0,
                                CopyFromParent, InputOutput, CopyFromParent,
                                CWBackPixel | CWEventMask | CWBackingStore, &attributes);
        Show(picture);
    }
    // The window is destroyed before its connection is closed. Destroy does nothing if a test
    // already destroyed the window.
    ~TestWindow() {
        Destroy();
        XCloseDisplay(display_);
    }
    Window id() const { return window_; }
    Display* display() const { return display_; }

    // Either title may be null to leave that property unset. _NET_WM_NAME is written as
    // UTF8_STRING bytes without the terminator, and WM_NAME through XStoreName. The sync makes
    // both reach the server before the backend's connection queries them.
    void SetTitles(const char* netWmName, const char* wmName) {
        if (netWmName)
            XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False),
                            XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(netWmName),
                            static_cast<int>(std::strlen(netWmName)));
        if (wmName) XStoreName(display_, window_, wmName);
        XSync(display_, False);
    }
    // The pid is a long because Xlib takes format-32 property data as an array of long, one
    // element per item. XClassHint has non-const char* fields, hence the casts.
    void SetClassAndPid(const char* name, const char* klass, long pid) {
        XClassHint hint{const_cast<char*>(name), const_cast<char*>(klass)};
        XSetClassHint(display_, window_, &hint);
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        XSync(display_, False);
    }
    // Makes the picture the window's background, so the server redraws it.
    void Show(const RgbImage& picture) {
        const int screen = DefaultScreen(display_);
        Visual* visual = DefaultVisual(display_, screen);
        const int depth = DefaultDepth(display_, screen);
        // Four bytes per pixel match the 32-bit pad given to XCreateImage. The buffer passes to
        // the XImage, and XDestroyImage frees it together with the image.
        char* data = static_cast<char*>(std::malloc(std::size_t(width_) * height_ * 4));
        XImage* image =
            XCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, 0, data,
                         static_cast<unsigned>(width_), static_cast<unsigned>(height_), 32, 0);
        // Each picture value is stored unchanged as a pixel value of the default visual, with no
        // colour conversion.
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) XPutPixel(image, x, y, picture.At(x, y));
        Pixmap pixmap = XCreatePixmap(display_, window_, static_cast<unsigned>(width_),
                                      static_cast<unsigned>(height_), static_cast<unsigned>(depth));
        GC gc = XCreateGC(display_, pixmap, 0, nullptr);
        XPutImage(display_, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width_),
                  static_cast<unsigned>(height_));
        XFreeGC(display_, gc);
        XDestroyImage(image);
        // The server keeps the background after the pixmap is freed, and XClearWindow repaints the
        // window from it. The server therefore redraws the picture itself whenever the window is
        // exposed again.
        XSetWindowBackgroundPixmap(display_, window_, pixmap);
        XFreePixmap(display_, pixmap);
        XClearWindow(display_, window_);
        XSync(display_, False);
    }
    // Blocks until the server reports MapNotify, discarding other structure events such as
    // ConfigureNotify, so the window is mapped before any read.
    void Map() {
        XMapWindow(display_, window_);
        XEvent event;
        do XWindowEvent(display_, window_, StructureNotifyMask, &event);
        while (event.type != MapNotify);
        XSync(display_, False);
    }
    void Unmap() {
        XUnmapWindow(display_, window_);
        XSync(display_, False);
    }
    void Raise() {
        XRaiseWindow(display_, window_);
        XSync(display_, False);
    }
    // A second call returns at once because window_ is reset to None. XSync makes the destruction
    // reach the server before the test inspects the window through the backend.
    void Destroy() {
        if (window_ == None) return;
        XDestroyWindow(display_, window_);
        XSync(display_, False);
        window_ = None;
    }

  private:
    Display* display_ = nullptr;
    Window window_ = None;
    int width_, height_;
};

class X11DesktopTest : public ::testing::Test {
  protected:
    // GTEST_SKIP only returns from this SetUp, so subclasses must check IsSkipped themselves. A
    // DISPLAY that is set but cannot be opened fails the test instead of skipping it.
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
        desktop_ = X11Desktop::Open();
        ASSERT_NE(desktop_, nullptr) << "DISPLAY is set but cannot be opened";
    }
    std::unique_ptr<X11Desktop> desktop_;
};

// Four windows: a table with full metadata, one with only a WM_NAME, one whose _NET_WM_NAME has
// the wrong type, and one that is never mapped.
TEST_F(X11DesktopTest, FindsTheWindowAndReadsItsTitleClassOwnerAndExecutable) {
    TestWindow table(40, 30, RgbImage(300, 200, 0x1E6B34));
    table.SetTitles("Hold'em Tisch \xC3\xBC \xE2\x99\xA3 $1/$2", "Hold'em (old name)");
    table.SetClassAndPid("partypoker", "PartyTable", ::getpid());
    table.Map();
    TestWindow latin(400, 30, RgbImage(50, 50, 0));
    latin.SetTitles(nullptr, "Caf\xE9 Play money");
    latin.Map();
    TestWindow mistyped(460, 30, RgbImage(20, 20, 0));
    // A _NET_WM_NAME that is not UTF8_STRING is not trusted.
    XChangeProperty(mistyped.display(), mistyped.id(),
                    XInternAtom(mistyped.display(), "_NET_WM_NAME", False), XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>("wrong"), 5);
    // Its XSync also flushes the XChangeProperty above, which used the same connection without a
    // sync of its own.
    mistyped.SetTitles(nullptr, "Hold'em $ right");
    TestWindow hidden(500, 30, RgbImage(50, 50, 0));
    hidden.SetTitles("Hold'em $ hidden", nullptr);

    const auto windows = desktop_->TopLevelWindows();
    auto position = [&](Window w) {
        return std::find(windows.begin(), windows.end(), w) - windows.begin();
    };
    // Creation order stacks each new window on top, so windows created later should come later in
    // the list.
    ASSERT_NE(std::find(windows.begin(), windows.end(), table.id()), windows.end());
    // Without a window manager: the stacking order, bottom first.
    EXPECT_LT(position(table.id()), position(latin.id()));
    EXPECT_LT(position(latin.id()), position(hidden.id()));

    EXPECT_TRUE(desktop_->IsWindowVisible(table.id()));
    // hidden was never mapped, yet it still appears in the window list, as the position checks
    // above require.
    EXPECT_FALSE(desktop_->IsWindowVisible(hidden.id()));
    EXPECT_EQ(desktop_->WindowTitle(table.id()), "Hold'em Tisch \xC3\xBC \xE2\x99\xA3 $1/$2");
    // The single byte stored through XStoreName comes back as a two-byte sequence, so WM_NAME text
    // of type STRING is converted to UTF-8.
    EXPECT_EQ(desktop_->WindowTitle(latin.id()), "Caf\xC3\xA9 Play money");
    // The wrong-typed _NET_WM_NAME is skipped and WM_NAME is used instead.
    EXPECT_EQ(desktop_->WindowTitle(mistyped.id()), "Hold'em $ right");
    // The class, the second field of WM_CLASS, is returned rather than the instance name. A window
    // without a class hint gives an empty string.
    EXPECT_EQ(desktop_->WindowClassName(table.id()), "PartyTable");
    EXPECT_EQ(desktop_->WindowClassName(latin.id()), "");

    // The test's own pid was stored, so the executable path must equal the target of this test
    // binary's /proc/self/exe.
    const std::uint32_t pid = desktop_->WindowProcessId(table.id());
    EXPECT_EQ(pid, static_cast<std::uint32_t>(::getpid()));
    EXPECT_EQ(desktop_->WindowProcessId(latin.id()), 0u);
    EXPECT_EQ(desktop_->ProcessExePath(pid), fs::read_symlink("/proc/self/exe").string());
    const auto processes = desktop_->Processes();
    EXPECT_TRUE(std::any_of(processes.begin(), processes.end(),
                            [&](const ProcessEntry& p) { return p.pid == pid; }));

    // After raising, the table sorts after both windows it was created below, including the
    // unmapped one.
    table.Raise();
    const auto raised = desktop_->TopLevelWindows();
    auto raisedAt = [&](Window w) {
        return std::find(raised.begin(), raised.end(), w) - raised.begin();
    };
    EXPECT_GT(raisedAt(table.id()), raisedAt(latin.id()));
    EXPECT_GT(raisedAt(table.id()), raisedAt(hidden.id()));
}

TEST_F(X11DesktopTest, ReadsPixelsInWindowCoordinates) {
    RgbImage picture(120, 80, 0x1E6B34);
    // Two opposite corners and one interior pixel get distinct colours, so a flipped axis or an
    // offset origin shows up.
    picture.At(0, 0) = 0xFFFFFF;
    picture.At(119, 79) = 0x0000FF;
    picture.At(17, 5) = 0xF42400;
    TestWindow window(33, 21, picture);
    window.Map();

    DeviceContext dc = desktop_->GetDC(window.id());
    ASSERT_TRUE(dc);
    // Colours come back as 0x00BBGGRR: 0x0000FF in the picture reads as 0xFF0000, 0xF42400 as
    // 0x0024F4, and the fill 0x1E6B34 as 0x346B1E.
    EXPECT_EQ(desktop_->GetPixel(dc, 0, 0), 0xFFFFFF);
    EXPECT_EQ(desktop_->GetPixel(dc, 119, 79), 0xFF0000); // blue as 0x00BBGGRR
    EXPECT_EQ(desktop_->GetPixel(dc, 17, 5), 0x0024F4);
    EXPECT_EQ(desktop_->GetPixel(dc, 1, 1), 0x346B1E);
    // Valid x runs from 0 to 119 for the 120-pixel width, and negative coordinates are invalid
    // too.
    EXPECT_EQ(desktop_->GetPixel(dc, 120, 0), CLR_INVALID);
    EXPECT_EQ(desktop_->GetPixel(dc, -1, 0), CLR_INVALID);

    auto copy = desktop_->CopyRect(dc, 0, 0, 120, 80);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->pixels, picture.pixels);
    // 110 + 13 = 123 exceeds the width of 120, so the copy fails as a whole rather than being
    // clipped.
    EXPECT_FALSE(desktop_->CopyRect(dc, 110, 0, 13, 40)) << "reaches past the right edge";

    // Unmapped, the window still exists but its pixels cannot be read.
    window.Unmap();
    EXPECT_EQ(desktop_->GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_FALSE(desktop_->CopyRect(dc, 0, 0, 13, 40));
    // The context can still be obtained while every read through it fails.
    EXPECT_TRUE(desktop_->GetDC(window.id()));
}

TEST_F(X11DesktopTest, PlacementReadsAndSetsTheOuterRectangle) {
    TestWindow window(100, 50, RgbImage(200, 120, 0));
    window.Map();
    auto placement = desktop_->GetWindowPlacement(window.id());
    ASSERT_TRUE(placement);
    // Rectangles are left, top, right, bottom with right = x + width: 100 + 200 = 300 and 50 + 120
    // = 170.
    EXPECT_EQ(*placement, (WindowRect{100, 50, 300, 170}));

    ASSERT_TRUE(desktop_->SetWindowPlacement(window.id(), WindowRect{4, 0, 204, 120}));
    XSync(window.display(), False);
    EXPECT_EQ(desktop_->GetWindowPlacement(window.id()), (WindowRect{4, 0, 204, 120}));
    // A rectangle of zero width (left and right both 4) is refused.
    EXPECT_FALSE(desktop_->SetWindowPlacement(window.id(), WindowRect{4, 0, 4, 120}));
}

// The client area leaves the decorations out; the work area is the screen
// without a window manager to name a smaller one.
TEST_F(X11DesktopTest, ClientAreaLeavesTheFrameOutAndTheWorkAreaIsTheScreen) {
    TestWindow window(100, 50, RgbImage(200, 120, 0));
    window.Map();
    // Without _NET_FRAME_EXTENTS the placement and the client area coincide.
    EXPECT_EQ(desktop_->ClientArea(window.id()), (WindowRect{100, 50, 300, 170}));
    Display* display = window.display();
    const long extents[4] = {4, 4, 20, 4};
    XChangeProperty(display, window.id(), XInternAtom(display, "_NET_FRAME_EXTENTS", False),
                    XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(extents), 4);
    XSync(display, False);
    // The extents are left, right, top, bottom, so the outer rectangle grows to 100 − 4 = 96, 50 −
    // 20 = 30, 300 + 4 = 304 and 170 + 4 = 174.
    EXPECT_EQ(desktop_->GetWindowPlacement(window.id()), (WindowRect{96, 30, 304, 174}));
    EXPECT_EQ(desktop_->ClientArea(window.id()), (WindowRect{100, 50, 300, 170}));
    const int screen = DefaultScreen(display);
    EXPECT_EQ(desktop_->WorkArea(),
              (WindowRect{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)}));
    window.Destroy();
    // Once the window is destroyed, the client area is empty.
    EXPECT_FALSE(desktop_->ClientArea(window.id()));
}

// Any client can set _NET_FRAME_EXTENTS: values beyond the screen's size are
// not decorations and must not reach the arithmetic of the placement.
TEST_F(X11DesktopTest, FrameExtentsBeyondTheScreenAreIgnored) {
    struct Case {
        const char* name;
        long values[4]; // left, right, top, bottom
        WindowRect placement;
        bool ignored;
    };
    // An ignored case expects the same placement as a window with no extents at all.
    const Case cases[] = {
        {"sane decorations count", {4, 4, 20, 4}, {96, 30, 304, 174}, false},
        {"2^31 on the left", {2147483648L, 0, 0, 0}, {100, 50, 300, 170}, true},
        {"all ones",
         {0xFFFFFFFFL, 0xFFFFFFFFL, 0xFFFFFFFFL, 0xFFFFFFFFL},
         {100, 50, 300, 170},
         true},
        {"taller than the screen", {0, 0, 0, 100000}, {100, 50, 300, 170}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWindow window(100, 50, RgbImage(200, 120, 0));
        window.Map();
        Display* display = window.display();
        XChangeProperty(display, window.id(), XInternAtom(display, "_NET_FRAME_EXTENTS", False),
                        XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(c.values), 4);
        XSync(display, False);
        EXPECT_EQ(desktop_->GetWindowPlacement(window.id()), c.placement);
        // Only ignored cases go on to set a placement, which checks that the bogus extents are not
        // applied to the requested rectangle either.
        if (!c.ignored) continue;
        // Without decorations the window itself is placed, at its own size.
        ASSERT_TRUE(desktop_->SetWindowPlacement(window.id(), WindowRect{4, 0, 204, 120}));
        XSync(display, False);
        EXPECT_EQ(desktop_->GetWindowPlacement(window.id()), (WindowRect{4, 0, 204, 120}));
    }
}

// The table layout with the deck's bitmaps, read back as the recogniser does.
class X11TableTest : public X11DesktopTest {
  protected:
    // mkdtemp replaces the XXXXXX in place to make a fresh folder. The deck's bitmaps are written
    // there and loaded into the library that the reader matches against.
    void SetUp() override {
        X11DesktopTest::SetUp();
        if (IsSkipped()) return;
        std::string pattern = (fs::temp_directory_path() / "quorvel-x11-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        deck::WriteDeck(folder_);
        library_ = LoadCardLibrary(folder_, kPartyPoker);
        // The reader as the loop drives it, its readings going into the loop's core.
        tracker_ = std::make_unique<HandTracker>(*desktop_, frontEnd_);
        reader_ = &tracker_->Reader;
        reader_->CardLibrary = library_;
        // Every pause the reader makes is forwarded to onPause_, so a test can act between two
        // captures.
        reader_->Pause = [this](int) {
            if (onPause_) onPause_();
        };
        tracker_->FormCreate();
        // Connected is set so the tracker runs as if attached to a table; the destruction test
        // checks that it drops back to false.
        tracker_->Core.Connected = true;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing during teardown.
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    RgbImage CardFile(std::size_t entry) const {
        return deck::ReadBitmap(ImageFolder(folder_, kPartyPoker) + CardFileNames()[entry].name);
    }

    MainCore& Core() { return tracker_->Core; }
    // The cards timer was switched off.
    int TimerDisabled() const {
        // Counts the "timer off" entries that the recording front end logged.
        return static_cast<int>(
            std::count(frontEnd_.calls.begin(), frontEnd_.calls.end(), std::string("timer off")));
    }

    std::string folder_;
    CardImageList library_;
    quorvel::testing::RecordingFrontEnd frontEnd_;
    std::unique_ptr<HandTracker> tracker_;
    TableReader* reader_ = nullptr;
    std::function<void()> onPause_;
};

TEST_F(X11TableTest, EveryCardIsRecognisedAtDistanceZeroAtEverySeatAndBoardPosition) {
    // 25 places a layout; four layouts show all 78 pictures.
    struct Place {
        int left, top;
    };
    std::vector<Place> places;
    for (int seat = 1; seat <= 10; ++seat) {
        places.push_back({P.SeatLeft[seat], P.SeatTop[seat]});
        places.push_back(
            {P.SeatLeft[seat] + P.SecondCardOffset, P.SeatTop[seat] + P.SecondCardDrop});
    }
    for (int k = 1; k <= 5; ++k) places.push_back({P.BoardCardLeft[k], P.BoardCardTop});

    TestWindow window(0, 0, deck::EmptyTable());
    window.Map();
    reader_->TableWindow = window.id();
    // first steps 0, 25, 50, 75, and the modulo wraps the last layout to the library's start: with
    // 78 entries it shows entries 75 to 77, then 0 to 21.
    for (std::size_t first = 0; first < library_.size(); first += places.size()) {
        RgbImage table = deck::EmptyTable();
        for (std::size_t i = 0; i < places.size(); ++i)
            deck::PlaceCard(table, CardFile((first + i) % library_.size()), places[i].left,
                            places[i].top);
        window.Show(table);

        // A fresh context is taken after each Show. Every strip captured through it must match its
        // bitmap exactly, both by ImageDistance and by FindBestMatch.
        DeviceContext dc = desktop_->GetDC(window.id());
        ASSERT_TRUE(dc);
        for (std::size_t i = 0; i < places.size(); ++i) {
            const std::size_t entry = (first + i) % library_.size();
            CardImage capture;
            reader_->CaptureStrip(dc, places[i].left, places[i].top, capture);
            EXPECT_EQ(ImageDistance(capture.picture, library_[entry].picture, kNoMatch), 0)
                << CardFileNames()[entry].name << " at " << places[i].left << "," << places[i].top;
            Rank rank = 0;
            Suit suit = 0;
            EXPECT_EQ(reader_->FindBestMatch(capture.picture, rank, suit), 0);
            EXPECT_EQ(rank, library_[entry].rank);
            EXPECT_EQ(suit, library_[entry].suit);
        }
    }

    // A whole pass: every seat is face up, so the last one is ours.
    tracker_->Button10Click();
    EXPECT_EQ(reader_->PocketSeat, 10);
    tracker_->btnRecogPocketsClick();
    EXPECT_TRUE(reader_->PocketsRecognised);
    reader_->Button4Click();
    tracker_->btnRecogCardsClick();
    // All five board places hold cards, so recognition reaches the river.
    EXPECT_EQ(Core().Stage, kStageRiver);
}

TEST_F(X11TableTest, AWindowDestroyedDuringTheCaptureLoopReadsAsGone) {
    auto window = std::make_unique<TestWindow>(0, 0, deck::EmptyTable());
    RgbImage table = deck::EmptyTable();
    // Seat 5 holds the cards of entries 52 and 53, and the board holds entries 66 to 70.
    deck::PlaceCard(table, CardFile(52), P.SeatLeft[5], P.SeatTop[5]);
    deck::PlaceCard(table, CardFile(53), P.SeatLeft[5] + P.SecondCardOffset,
                    P.SeatTop[5] + P.SecondCardDrop);
    for (int k = 1; k <= 5; ++k)
        deck::PlaceCard(table, CardFile(65 + k), P.BoardCardLeft[k], P.BoardCardTop);
    window->Show(table);
    window->Map();
    const Window id = window->id();
    reader_->TableWindow = id;

    // The other client destroys its window between two board captures.
    int captures = 0;
    // The 13th pause destroys the window in the middle of a pass. The expectations below place
    // that after three board captures of the third pass.
    onPause_ = [&] {
        if (++captures == 13) window->Destroy();
    };
    frontEnd_.cardsTimerOn = true;
    int passes = 0;
    // The cap of 10 ends the loop even if the timer is never switched off. Each pass resets Stage
    // to pockets, so the board is read again from the flop.
    for (; frontEnd_.cardsTimerOn && passes < 10; ++passes) {
        tracker_->Button10Click();
        // A pass that finds no pocket seat, or cannot recognise the pockets, skips the board.
        if (reader_->PocketSeat <= 0) continue;
        tracker_->btnRecogPocketsClick();
        if (!reader_->PocketsRecognised) continue;
        Core().Stage = kStagePockets;
        reader_->Button4Click();
        tracker_->btnRecogCardsClick();
        if (passes < 2) {
            EXPECT_EQ(Core().Stage, kStageRiver);
        }
    }
    EXPECT_EQ(passes, 4); // two full passes, the cut one, the one that notices
    EXPECT_FALSE(Core().Connected);
    // The cards timer is switched off exactly once, when the tracker notices the window is gone.
    EXPECT_EQ(TimerDisabled(), 1);
    EXPECT_EQ(Core().View.Memo1.back(), "Disconnected.");
    EXPECT_EQ(Core().Stage, kStageFlop) << "three board cards were read before the cut";

    // Everything about the vanished window reads as gone.
    EXPECT_FALSE(desktop_->GetDC(id));
    EXPECT_FALSE(desktop_->IsWindowVisible(id));
    EXPECT_EQ(desktop_->WindowTitle(id), "");
    EXPECT_EQ(desktop_->WindowClassName(id), "");
    EXPECT_EQ(desktop_->WindowProcessId(id), 0u);
    EXPECT_FALSE(desktop_->GetWindowPlacement(id));
    EXPECT_FALSE(desktop_->SetWindowPlacement(id, WindowRect{0, 0, 10, 10}));
    const auto windows = desktop_->TopLevelWindows();
    EXPECT_EQ(std::find(windows.begin(), windows.end(), id), windows.end());
}

TEST_F(X11TableTest, AContextHeldAcrossTheDestructionReadsNothing) {
    TestWindow window(0, 0, deck::EmptyTable());
    window.Map();
    // The context is obtained and read successfully while the window still exists.
    DeviceContext dc = desktop_->GetDC(window.id());
    ASSERT_TRUE(dc);
    EXPECT_NE(desktop_->GetPixel(dc, 5, 5), CLR_INVALID);
    window.Destroy();
    // Repeated reads stay invalid: the context neither recovers nor returns stale pixels once the
    // window is gone.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(desktop_->GetPixel(dc, 5, 5), CLR_INVALID);
        // Even a copy only one card strip in size fails through the dead context.
        EXPECT_FALSE(desktop_->CopyRect(dc, 0, 0, CardStripWidth, CardStripHeight));
    }
}

} // namespace
} // namespace quorvel::platform
