// The main window as the user sees it: start-up texts, layout and fonts, the
// hand followed on a table, errors, grid clicks, the equity figure and its
// count of opponents, and the Help link.
// Before shlwapi.h, which includes windows.h itself.
#include "windows_api.h"

#include <commctrl.h>
#include <shlwapi.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "deck.h"
#include "equity.h"
#include "fake_desktop.h"
#include "fake_table.h"
#include "win32_test_helpers.h"

namespace quorvel::test {
namespace {

using testing::FakeTable;

// Start-up headings of row 0, columns 1 to 9, in this order. StartupShowsTheInitialTexts checks
// column c against entry c-1, and LongestTextsFitTheirControls checks that each fits a 65 px
// column.
constexpr const wchar_t* kHeadings[] = {L"No Pair",     L"1 Pair",      L"2 Pairs",
                                        L"3 of a Kind", L"Straight",    L"Flush",
                                        L"Full House",  L"4 of a Kind", L"Str. Flush"};
// Nine category names, from "Str. Flush" down to "High Card". They are used only as the widest
// texts that lblHand and the grid cells must hold. Once a flop is read, column 1 of row 0 shows
// "High Card" instead of "No Pair".
constexpr const wchar_t* kCategoryNames[] = {L"Str. Flush", L"4 of a Kind", L"Full House",
                                             L"Flush",      L"Straight",    L"3 of a Kind",
                                             L"2 Pairs",    L"1 Pair",      L"High Card"};

// Each test gets a fresh in-memory desktop and a form built on it. A false second argument builds
// the form hidden; tests that need pixels, focus or hit-testing build their own form with true,
// which is visible.
class MainFormTest : public ::testing::Test {
  protected:
    platform::FakeDesktop desktop_;
    // desktop_ is declared first, so it is built before the form that keeps its address and
    // destroyed after it.
    std::unique_ptr<TMainForm> form_ = std::make_unique<TMainForm>(&desktop_, false);
};

TEST_F(MainFormTest, StartupShowsTheInitialTexts) {
    EXPECT_EQ(WindowText(form_->Handle()), L"Quorvel for PartyPoker and EmpirePoker");
    EXPECT_EQ(WindowText(form_->lblHand->Handle()), L"");
    EXPECT_EQ(WindowText(form_->lblInfo->Handle()), L"Not connected to any poker table");
    EXPECT_EQ(WindowText(form_->Label4->Handle()), L"Help");
    EXPECT_EQ(WindowText(form_->Label2->Handle()), L"About");
    EXPECT_EQ(WindowText(form_->lblEquity->Handle()), L"Equity vs 1: -");
    // With no count given, the form starts at one opponent. StartCountIsTheWindowsOrOne covers a
    // given count.
    EXPECT_EQ(form_->Core().Opponents, 1);
    EXPECT_EQ(WindowText(form_->OpponentsEdit()), L"1");
    for (int col = 1; col <= 9; ++col) EXPECT_EQ(form_->sg->Cells(col, 0), kHeadings[col - 1]);
    EXPECT_EQ(form_->sg->Cells(0, 1), L"Outs #");
    EXPECT_EQ(form_->sg->Cells(0, 2), L"Chance %");
    EXPECT_EQ(form_->sg->Cells(0, 3), L"Odds 1:");
    // The corner starts empty. Once a flop is read it holds "for River:" or "for Turn:", depending
    // on the chance selector.
    EXPECT_EQ(form_->sg->Cells(0, 0), L"");
    // Rows 1 to 3 of columns 1 to 9 are the body. All 27 cells are empty until a pass fills them.
    for (int col = 1; col <= 9; ++col)
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(form_->sg->Cells(col, row), L"") << col << "," << row;
    ExpectScreenShowsModel(*form_, "start-up");
    // Only the table search runs at start-up. The cards timer is started by a successful attach
    // (see TrackingTest).
    EXPECT_TRUE(form_->ConnectTimerOn());
    EXPECT_FALSE(form_->CardsTimerOn());

    // The help page is looked for beside the running executable.
    wchar_t exe[MAX_PATH] = {};
    // A null module handle asks for the path of the running executable. The zeroed buffer leaves
    // an empty path if the call fails.
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    // Comparing as filesystem paths rather than raw strings compares element by element, so '/'
    // and '\' separators count as equal.
    EXPECT_EQ(std::filesystem::path(form_->HelpFile),
              std::filesystem::path(exe).parent_path() / L"QVL-EMPIRE.html");
}

TEST_F(MainFormTest, WindowIsAFixedWhiteStripWithoutMaximise) {
    RECT client{};
    GetClientRect(form_->Handle(), &client);
    // The client area must be exactly 680 by 116: the layout below places the bottom strip at y
    // 101 and the up-down down to 116.
    EXPECT_EQ(client, (RECT{0, 0, 680, 116}));
    const LONG_PTR style = GetWindowLongPtrW(form_->Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME) << "not resizable";

    // Shown, it sits in the middle of the work area on a white ground.
    TMainForm shown(&desktop_, true);
    EXPECT_TRUE(IsWindowVisible(shown.Handle()));
    RECT frame{};
    GetWindowRect(shown.Handle(), &frame);
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // One pixel of slack on each axis absorbs the rounding when centring splits an odd difference
    // of sizes.
    EXPECT_LE(std::abs(Centre(frame).x - Centre(area).x), 1);
    EXPECT_LE(std::abs(Centre(frame).y - Centre(area).y), 1);
    const auto screen = Capture(shown.Handle());
    // The four sample points lie near three corners and in the bottom strip, all inside the 680 by
    // 116 client area, away from any text.
    for (const POINT p : {POINT{2, 2}, POINT{677, 2}, POINT{677, 113}, POINT{300, 110}})
        EXPECT_EQ(screen->Pixel(p.x, p.y), RGB(255, 255, 255)) << p.x << "," << p.y;
    // The status line is drawn in black, centred in its label.
    const RECT info = ChildRect(shown.lblInfo->Handle());
    // InkBox gives the bounding box of pixels in the rectangle that differ from the given ground
    // colour, or nothing if there are none.
    const auto ink = screen->InkBox(info, RGB(255, 255, 255));
    ASSERT_TRUE(ink.has_value());
    // Centred means the left and right margins of the ink differ by at most 2 px. For example, in
    // lblInfo's 136..545, ink at 200..480 leaves margins of 64 and 65 px, which passes.
    EXPECT_LE(std::abs((ink->left - info.left) - (info.right - ink->right)), 2);
    // The label's top row is white at the ink's middle, so the text does not touch the label's
    // upper edge.
    EXPECT_EQ(screen->Pixel((ink->left + ink->right) / 2, info.top), RGB(255, 255, 255));
}

// Text is smoothed where the renderer can: the hand's name, 14 px bold, shows
// greys between black ink and the white ground. (Wine keeps the 11 and 12 px
// texts 1-bit: it follows the gasp table of Arial's stand-in, Liberation Sans,
// which asks for no greys at those sizes.)
TEST_F(MainFormTest, TheHandsNameIsDrawnSmoothedInBlack) {
    TMainForm shown(&desktop_, true);
    // Writing the view model directly and then calling SyncView pushes the text into the label
    // without reading any table.
    shown.Core().View.lblHand = "Full House";
    shown.SyncView();
    const auto screen = Capture(shown.Handle());
    const RECT label = ChildRect(shown.lblHand->Handle());
    int greys = 0;
    for (int y = label.top; y < label.bottom; ++y)
        for (int x = label.left; x < label.right; ++x) {
            const COLORREF p = screen->Pixel(x, y);
            // A pixel counts as grey when it is neither pure white nor pure black. Only smoothing
            // produces such pixels on this white ground.
            greys += p != RGB(255, 255, 255) && p != RGB(0, 0, 0);
        }
    // More than ten greys are required, so a few stray pixels are not mistaken for smoothed text.
    EXPECT_GT(greys, 10);
    // A darkest level of at most 48 keeps the ink close to black even where its edges are greyed.
    EXPECT_LE(DarkestPixelLevel(*screen, label), 48);
}

// One row per control. The window and font are fetched through functions, so the same table can be
// applied to whichever form instance the fixture holds.
struct ControlLayout {
    const char* name;
    std::function<HWND(TMainForm&)> window;
    std::function<HFONT(TMainForm&)> font;
    RECT bounds; // right and bottom 0: only the position is fixed (sized to the text)
    // The expected character height in pixels. The font's lfHeight must equal its negative.
    int pixels;
    bool bold;
};

TEST_F(MainFormTest, ControlsSitAtTheirPositionsWithTheirFonts) {
    const ControlLayout layouts[] = {
        {"lblHand", [](TMainForm& f) { return f.lblHand->Handle(); },
         [](TMainForm& f) { return f.lblHand->Font(); }, RECT{8, 5, 137, 25}, 14, true},
        {"lblInfo", [](TMainForm& f) { return f.lblInfo->Handle(); },
         [](TMainForm& f) { return f.lblInfo->Font(); }, RECT{136, 5, 545, 21}, 14, true},
        {"sg", [](TMainForm& f) { return f.sg->Handle(); },
         [](TMainForm& f) { return f.sg->Font(); }, RECT{8, 24, 673, 101}, 12, false},
        {"Help", [](TMainForm& f) { return f.Label4->Handle(); },
         [](TMainForm& f) { return f.Label4->Font(); }, RECT{8, 101, 0, 0}, 11, false},
        {"About", [](TMainForm& f) { return f.Label2->Handle(); },
         [](TMainForm& f) { return f.Label2->Font(); }, RECT{40, 101, 0, 0}, 11, false},
        {"equity figure", [](TMainForm& f) { return f.lblEquity->Handle(); },
         [](TMainForm& f) { return f.lblEquity->Font(); }, RECT{80, 101, 0, 0}, 11, false},
        {"opponents", [](TMainForm& f) { return f.OpponentsEdit(); },
         [](TMainForm& f) {
             // The edit box is a bare window handle with no Font() accessor, so its font is asked
             // for with WM_GETFONT.
             return reinterpret_cast<HFONT>(SendMessageW(f.OpponentsEdit(), WM_GETFONT, 0, 0));
         },
         RECT{204, 101, 0, 0}, 11, false},
    };
    RECT client{};
    GetClientRect(form_->Handle(), &client);
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const RECT rect = ChildRect(layout.window(*form_));
        EXPECT_EQ(rect.left, layout.bounds.left);
        EXPECT_EQ(rect.top, layout.bounds.top);
        // A non-zero right edge means the whole rectangle is fixed. Otherwise only the top-left
        // corner is checked, as the control sizes itself to its text.
        if (layout.bounds.right) {
            EXPECT_EQ(rect, layout.bounds);
        }
        // Inside the client area: nothing is cut off at the bottom.
        RECT inside{};
        // The rectangle must lie wholly inside the client area. For example, a 16 px high control
        // at y 101 would end at 117, past the 116 px bottom, and the intersection would then
        // differ from the rectangle.
        EXPECT_TRUE(IntersectRect(&inside, &rect, &client) && inside == rect);
        const LOGFONTW font = FontOf(layout.font(*form_));
        // A negative lfHeight selects by character height, so 14 px is stored as -14.
        EXPECT_EQ(font.lfHeight, -layout.pixels) << "character height, not cell height";
        EXPECT_EQ(font.lfWeight, layout.bold ? FW_BOLD : FW_NORMAL);
        EXPECT_EQ(font.lfQuality, CLEARTYPE_QUALITY) << "smoothed as Windows' own texts";
        // Arial, or where it is missing (Wine) the face of its metrics.
        const std::wstring face = DrawnFace(layout.font(*form_));
        EXPECT_TRUE(face == L"Arial" || face == L"Liberation Sans") << Narrow(face);
    }
    EXPECT_EQ(form_->lblHand->Alignment(), TextAlignment::Left);
    EXPECT_EQ(form_->lblInfo->Alignment(), TextAlignment::Center);
    EXPECT_EQ(form_->Label4->Color(), RGB(0, 0, 0));
    EXPECT_EQ(form_->Label2->Color(), RGB(0, 0, 0));
    // The two links do not overlap.
    const RECT help = ChildRect(form_->Label4->Handle()),
               about = ChildRect(form_->Label2->Handle());
    RECT overlap{};
    // Right and bottom edges are exclusive, so links that merely touch do not count as
    // overlapping.
    EXPECT_FALSE(IntersectRect(&overlap, &help, &about));

    // The figure: plain black text, one line of the links' font, 120 px wide.
    const RECT figure = ChildRect(form_->lblEquity->Handle());
    // The figure runs from 80 to 200 (120 px) and shares About's bottom, so it has the same line
    // height as the links.
    EXPECT_EQ(figure, (RECT{80, 101, 200, about.bottom}));
    EXPECT_EQ(form_->lblEquity->Alignment(), TextAlignment::Left);
    EXPECT_EQ(form_->lblEquity->Color(), RGB(0, 0, 0));
    // An empty OnClick handler leaves the figure inert to clicks, unlike Help and About.
    EXPECT_FALSE(form_->lblEquity->OnClick) << "not a link";
    // The edit box and its up-down fill the 36 x 15 of the Qt window's spin box below the
    // grid, the arrows its right 15 px as Qt's buttons, side by side: neither covers the other.
    const RECT edit = ChildRect(form_->OpponentsEdit()),
               arrows = ChildRect(form_->OpponentsUpDown());
    RECT both{};
    UnionRect(&both, &edit, &arrows);
    // The edit box is 21 px wide and the arrows 15 px. They meet at x 225 without overlapping,
    // because right edges are exclusive.
    EXPECT_EQ(edit, (RECT{204, 101, 225, 116}));
    EXPECT_EQ(arrows, (RECT{225, 101, 240, 116}));
    // The up-down is a child of the form, not of the edit box, so the two are siblings placed side
    // by side.
    EXPECT_EQ(GetParent(form_->OpponentsUpDown()), form_->Handle());
    // The up-down's buddy is the edit box. With UDS_SETBUDDYINT, each new position is written into
    // the box as text.
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(form_->OpponentsUpDown(), UDM_GETBUDDY, 0, 0)),
              form_->OpponentsEdit());
    const LONG_PTR upDown = GetWindowLongPtrW(form_->OpponentsUpDown(), GWL_STYLE);
    // UDS_ARROWKEYS lets the up and down keys, pressed in the edit box, step the count.
    // OpponentsTest relies on this.
    for (const LONG_PTR style : {UDS_SETBUDDYINT, UDS_ARROWKEYS})
        EXPECT_TRUE(upDown & style) << style;
    // Being read-only, the box changes only through the arrows, the keys or the core. It cannot be
    // typed into.
    EXPECT_TRUE(GetWindowLongPtrW(form_->OpponentsEdit(), GWL_STYLE) & ES_READONLY);
    int low = 0, high = 0;
    // UDM_GETRANGE32 writes both limits through the pointers passed in wParam and lParam.
    SendMessageW(form_->OpponentsUpDown(), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                 reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, kMaxOpponents);
    // Nothing in the bottom strip overlaps anything else, the grid included.
    const RECT grid = ChildRect(form_->sg->Handle());
    // Five rectangles. The i<j loop checks each of their ten pairs exactly once.
    const RECT strip[] = {help, about, figure, both, grid};
    for (std::size_t i = 0; i < std::size(strip); ++i)
        for (std::size_t j = i + 1; j < std::size(strip); ++j)
            EXPECT_FALSE(IntersectRect(&overlap, &strip[i], &strip[j])) << i << " and " << j;
}

// The longest texts each control can receive fit it in the fonts it really has.
TEST_F(MainFormTest, LongestTextsFitTheirControls) {
    const HFONT hand = form_->lblHand->Font();
    // 129 px is lblHand's width (137 - 8), and 20 px is its height (25 - 5).
    for (const wchar_t* name : kCategoryNames) EXPECT_LE(TextSize(hand, name).cx, 129);
    EXPECT_LE(TextSize(hand, L"X").cy, 20);

    const HFONT info = form_->lblInfo->Font();
    for (const wchar_t* text : {L"Not connected to any poker table", L"Waiting for new hand",
                                L"Hand 169 of 169", L"Approx. Hand Value: 100%"})
        EXPECT_LE(TextSize(info, text).cx, 409) << Narrow(text);
    EXPECT_LE(TextSize(info, L"X").cy, 17);

    // Headings are centred in 65 px; figures end 10 px short of the right edge
    // and must not run past the left edge; labels start 2 px in.
    const HFONT grid = form_->sg->Font();
    for (const wchar_t* text : kCategoryNames) EXPECT_LE(TextSize(grid, text).cx, 65);
    for (const wchar_t* text : kHeadings) EXPECT_LE(TextSize(grid, text).cx, 65);
    for (const wchar_t* text : {L"for River:", L"for Turn:"})
        EXPECT_LE(TextSize(grid, text).cx, 65);
    for (const wchar_t* text : {L"1080.0", L"100.0", L"2162", L"+++"})
        EXPECT_LE(TextSize(grid, text).cx, 55);
    for (const wchar_t* text : {L"Outs #", L"Chance %", L"Odds 1:"})
        EXPECT_LE(TextSize(grid, text).cx, 63);
    EXPECT_LE(TextSize(grid, L"X").cy, 15);

    // Either decimal separator.
    const HFONT figure = form_->lblEquity->Font();
    for (const wchar_t* text : {L"Equity vs 9: 100.0%", L"Equity vs 9: 100,0%"})
        EXPECT_LE(TextSize(figure, text).cx, 120) << Narrow(text);
    RECT edit{};
    GetClientRect(form_->OpponentsEdit(), &edit);
    const HFONT digits =
        reinterpret_cast<HFONT>(SendMessageW(form_->OpponentsEdit(), WM_GETFONT, 0, 0));
    // GetClientRect's left and top are 0, so right and bottom are the box's inner width and
    // height, and one digit must fit within them.
    EXPECT_LE(TextSize(digits, L"9").cx, edit.right);
    EXPECT_LE(TextSize(digits, L"9").cy, edit.bottom);
}

// --- the hand on a table ----------------------------------------------------

class TrackingTest : public ::testing::Test {
  protected:
    // Both error callbacks are routed into errors_ instead of boxes, so a test can count and read
    // them. The reader's Pause is emptied so passes never wait.
    void SetUp() override {
        form_ = std::make_unique<TMainForm>(&desktop_, false);
        form_->ShowPassError = [this](const std::string& text) { errors_.push_back(text); };
        // One shared callback keeps both kinds of error, in order, in the same list.
        form_->ShowLibraryError = form_->ShowPassError;
        form_->Tracker().Reader.Pause = [](int) {};
    }
    // The form is destroyed first. Then any quit message left in the thread's queue is taken, so
    // it cannot reach the next test.
    void TearDown() override {
        form_.reset();
        TakeQuitMessage();
    }
    // One tick of the connect timer looks for the fake table. Every TrackingTest that reads cards
    // begins this way.
    void Attach() {
        form_->tmrConnectTimer();
        ASSERT_TRUE(form_->Core().Connected);
    }
    // Starting at 1 and stopping before kGridCols and kGridRows skips the heading row and the
    // label column.
    bool BodyEmpty() const {
        for (int col = 1; col < kGridCols; ++col)
            for (int row = 1; row < kGridRows; ++row)
                if (!form_->sg->Cells(col, row).empty()) return false;
        return true;
    }

    platform::FakeDesktop desktop_;
    // The fake table is built on desktop_, which is declared before it and so exists by then.
    FakeTable table_{desktop_};
    std::unique_ptr<TMainForm> form_;
    std::vector<std::string> errors_;
};

TEST_F(TrackingTest, AttachStartsTheCardsTimerAndPlacesTheWindowBelowTheTable) {
    Attach();
    EXPECT_TRUE(form_->CardsTimerOn());
    EXPECT_TRUE(form_->ConnectTimerOn());
    RECT frame{};
    GetWindowRect(form_->Handle(), &frame);
    // Attaching moves the table to (4, 0) and puts the form at the same left edge, one pixel below
    // the table's bottom.
    EXPECT_EQ(frame.left, 4);
    EXPECT_EQ(frame.top, deck::EmptyTable().height + 1);
    EXPECT_EQ(desktop_.GetWindowPlacement(table_.id)->left, 4);
    EXPECT_EQ(desktop_.GetWindowPlacement(table_.id)->top, 0);
    // Attaching alone leaves the status as it was. Only the following cards tick rewrites it.
    EXPECT_EQ(form_->Core().View.lblInfo, "Not connected to any poker table")
        << "the first pass refreshes the display";
    form_->CardsTimerTimer();
    EXPECT_EQ(WindowText(form_->lblInfo->Handle()), L"Waiting for new hand");
}

// An error box over the attached table moves off it before it is on screen:
// below the table here, the one place clear of it (this window is not on the
// in-memory desktop, so nothing is below it).
TEST_F(TrackingTest, AnErrorBoxOverTheAttachedTableMovesOffIt) {
    Attach();
    // The table now covers 1280 by 700 from the origin, so most places a centred box could appear
    // would overlap it.
    ASSERT_TRUE(desktop_.SetWindowPlacement(table_.id, {0, 0, 1280, 700}));
    // The timer callback is a capture-free lambda converted to a TIMERPROC, so the rectangle it
    // fills must be static. It is cleared first so a previous run cannot satisfy the checks.
    static RECT shown;
    shown = RECT{};
    // ShowMessageBox blocks in the box's modal loop. This thread timer, with no window and a 50 ms
    // period, keeps running there and finds the box.
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR timer, DWORD) {
        HWND box = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND w, LPARAM found) {
                wchar_t name[16] = {};
                GetClassNameW(w, name, 16);
                // "#32770" is the dialog class that message boxes use. Invisible ones are skipped,
                // so the rectangle is read only once the box is on screen.
                if (std::wstring(name) != L"#32770" || !IsWindowVisible(w)) return TRUE;
                *reinterpret_cast<HWND*>(found) = w;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&box));
        if (!box) return;
        // The timer is killed before the box is answered, so it cannot fire again or read a later
        // box.
        KillTimer(nullptr, timer);
        GetWindowRect(box, &shown);
        // Posting IDOK closes the box, which lets ShowMessageBox return to the test.
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    form_->ShowMessageBox("Bitmap sizes should be the same");
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // An empty rectangle here means the callback never found a visible box.
    ASSERT_GT(shown.right, shown.left) << "no box was shown";
    EXPECT_EQ(shown.left, work.left);
    // 701 is the table's bottom edge, 700, plus the same one-pixel gap the form keeps below the
    // table.
    EXPECT_EQ(shown.top, work.top + 701);
}

TEST_F(TrackingTest, FollowsAHandStageByStage) {
    struct Step {
        const char* pockets;
        const char* board;
        int stage;
        const wchar_t* hand;
        const wchar_t* info; // nullptr: the approximate hand value
        const wchar_t* heading;
        bool bodyEmpty;
        const wchar_t* caption;
    };
    // Stage 2 holds pockets only, 3 the flop, 4 the turn, 5 the river, and 0 no hand. Ah Kd with
    // Tc Js 9h is still high card; Qc completes ace-to-ten, which the 2d river keeps a straight.
    const Step steps[] = {
        {"Ah Kd", "", 2, L"", L"Hand 11 of 169", L"", true, L"   Ah Kd "},
        {"Ah Kd", "Tc Js 9h", 3, L"High Card", nullptr, L"for River:", false,
         L"   Ah Kd Tc Js 9h "},
        {"Ah Kd", "Tc Js 9h Qc", 4, L"Straight", nullptr, L"for River:", false,
         L"   Ah Kd Tc Js 9h Qc "},
        {"Ah Kd", "Tc Js 9h Qc 2d", 5, L"Straight", nullptr, L"for River:", false,
         L"   Ah Kd Tc Js 9h Qc 2d "},
        {"", "", 0, L"", L"Waiting for new hand", L"for River:", true,
         L"Quorvel for PartyPoker and EmpirePoker"},
    };
    Attach();
    // The steps run in order on one form. The last deals nothing, so the form must return to its
    // waiting texts and caption.
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.pockets) + " | " + step.board);
        table_.Deal(step.pockets, step.board);
        form_->CardsTimerTimer();
        EXPECT_EQ(form_->Core().Stage, step.stage);
        ExpectScreenShowsModel(*form_, "pass");
        EXPECT_EQ(WindowText(form_->lblHand->Handle()), step.hand);
        const std::wstring info = WindowText(form_->lblInfo->Handle());
        if (step.info) {
            EXPECT_EQ(info, step.info);
        } else {
            // rfind with a start of 0 succeeds only at position 0, so this checks that the status
            // begins with the prefix.
            EXPECT_EQ(info.rfind(L"Approx. Hand Value: ", 0), 0u) << Narrow(info);
        }
        EXPECT_EQ(form_->sg->Cells(0, 0), step.heading);
        EXPECT_EQ(BodyEmpty(), step.bodyEmpty);
        // The caption lists the pocket and board cards, each followed by a space, after three
        // leading spaces.
        EXPECT_EQ(WindowText(form_->Handle()), step.caption);
        const std::wstring figure = WindowText(form_->lblEquity->Handle());
        if (step.stage) {
            EXPECT_TRUE(IsEquityFigure(figure, 1)) << Narrow(figure);
        } else {
            // Without cards the figure keeps its dash, as at start-up.
            EXPECT_EQ(figure, L"Equity vs 1: -");
        }
        if (step.stage >= 3) {
            // The evaluator's names replace the start-up headings.
            EXPECT_EQ(form_->sg->Cells(1, 0), L"High Card");
        }
    }
}

TEST_F(TrackingTest, LostTableShowsNotConnectedAndStopsReading) {
    Attach();
    table_.Deal("Ah Kd", "Tc Js 9h");
    form_->CardsTimerTimer();
    // Closing the fake table's window makes the next tick find no table.
    desktop_.CloseWindow(table_.id);
    form_->CardsTimerTimer();
    EXPECT_FALSE(form_->Core().Connected);
    EXPECT_FALSE(form_->CardsTimerOn());
    // Losing the table stops only card reading. The connect timer keeps searching for a table.
    EXPECT_TRUE(form_->ConnectTimerOn()) << "the search goes on";
    ExpectScreenShowsModel(*form_, "lost");
    EXPECT_EQ(WindowText(form_->lblInfo->Handle()), L"Not connected to any poker table");
    EXPECT_EQ(WindowText(form_->lblHand->Handle()), L"");
    EXPECT_EQ(WindowText(form_->Handle()), L"Quorvel for PartyPoker and EmpirePoker");
    EXPECT_TRUE(BodyEmpty());
}

TEST_F(TrackingTest, ErrorInAPassIsShownOnceAndTrackingGoesOn) {
    Attach();
    table_.Deal("Ah Kd");
    // A library picture of the wrong size makes every comparison fail.
    const auto library = form_->Tracker().Reader.CardLibrary;
    // A 3 by 3 picture in the first entry differs in size from every captured card, so each pass
    // fails with the size error.
    form_->Tracker().Reader.CardLibrary.front().picture = HalftonePicture(3, 3, kHalftoneWhite);
    form_->CardsTimerTimer();
    form_->CardsTimerTimer();
    ASSERT_EQ(errors_.size(), 1u) << "a lasting error shows one box, not one a second";
    EXPECT_EQ(errors_[0], "Bitmap sizes should be the same");
    // The failed pass has cleared its busy flag, so later ticks are not skipped as still running.
    EXPECT_FALSE(form_->Core().TickBusy);
    form_->Tracker().Reader.CardLibrary = library;
    form_->CardsTimerTimer();
    // With the library restored, the pocket-only hand Ah Kd is read again and counted as hand 11
    // of 169.
    EXPECT_EQ(form_->Core().Stage, 2) << "the next pass works again";
    EXPECT_EQ(WindowText(form_->lblInfo->Handle()), L"Hand 11 of 169");
}

TEST_F(TrackingTest, MissingCardBitmapsEndTheProgramWithTheMessage) {
    const std::string& client = testing::ClientFolderWithoutCards();
    // The fake table's process points into a client folder with no card bitmaps, so attaching
    // cannot build a card library.
    desktop_.AddProcess(FakeTable::kPid, "quorvel-demo-table", client + "/poker");
    // The form is shown so that its closing can be checked. The first TakeQuitMessage clears any
    // quit message left from earlier.
    ShowWindow(form_->Handle(), SW_SHOWNOACTIVATE);
    TakeQuitMessage();
    form_->tmrConnectTimer();
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0].rfind("Sorry, but an error occured. Please email following to "
                               "support@quorvel.example  [Error: ",
                               0),
              0u)
        << errors_[0];
    // The error text ends with the bracket that closes the embedded error detail.
    EXPECT_EQ(errors_[0].back(), ']');
    EXPECT_TRUE(form_->LibraryFailed());
    EXPECT_FALSE(IsWindowVisible(form_->Handle())) << "the window closes";
    EXPECT_FALSE(form_->ConnectTimerOn());
    EXPECT_FALSE(form_->CardsTimerOn());
    // TakeQuitMessage returns the exit status carried by the quit message the failure posted.
    EXPECT_EQ(TakeQuitMessage(), 1) << "the program ends with status 1";
}

// --- grid clicks ------------------------------------------------------------

class GridClickTest : public MainFormTest {
  protected:
    int toggles_ = 0;

    // Five cards at stage 3 give a flop with full body figures. The sink is wrapped to count
    // selector toggles while still forwarding every line to any earlier sink.
    void SetUp() override {
        SetCards(form_->Core(), "Ah Kd 7c 7s 2h");
        form_->Core().Stage = 3;
        form_->Core().UpdateHandName();
        form_->Core().Calculate();
        form_->Core().ShowGameInfo();
        ASSERT_EQ(form_->sg->Cells(0, 0), L"for River:");
        auto log = form_->Core().LogSink;
        form_->Core().LogSink = [this, log](std::string_view line) {
            // Each toggle of the chance selector logs this exact line once, so toggles_ counts
            // toggles.
            if (line == "chance selector") ++toggles_;
            if (log) log(line);
        };
    }
    POINT CellCentre(int col, int row) const { return Centre(form_->sg->CellRect(col, row)); }
    void Send(UINT message, WPARAM wParam, POINT at) const {
        SendMessageW(form_->sg->Handle(), message, wParam, MAKELPARAM(at.x, at.y));
    }
    // The key is sent straight to the grid's window with lParam 0, without going through the focus
    // or message queue.
    void Key(WPARAM key) const { SendMessageW(form_->sg->Handle(), WM_KEYDOWN, key, 0); }
};

// Every case starts from cell (1, 1). Right moves to (2, 1) and down to (1, 2), both in the body.
// Left reaches the label column and up reaches the heading row, neither of which toggles. Page and
// Home/End moves each toggle once, so they return to the start selection.
TEST_F(GridClickTest, OnlyBodyCellsAndKeyMovesToggleTheSelector) {
    struct ClickCase {
        const char* name;
        std::function<void()> act;
        int toggles;
    };
    const ClickCase cases[] = {
        {"click body cell", [this] { Click(form_->sg->Handle(), CellCentre(4, 2)); }, 1},
        {"click last body cell", [this] { Click(form_->sg->Handle(), CellCentre(9, 3)); }, 1},
        {"click heading", [this] { Click(form_->sg->Handle(), CellCentre(4, 0)); }, 0},
        {"click row label", [this] { Click(form_->sg->Handle(), CellCentre(0, 2)); }, 0},
        {"click corner", [this] { Click(form_->sg->Handle(), CellCentre(0, 0)); }, 0},
        {"click grid line",
         [this] {
             const RECT r = form_->sg->CellRect(4, 2);
             // A rectangle's right edge is exclusive, so x = r.right is the line between columns 4
             // and 5 rather than cell (4, 2).
             Click(form_->sg->Handle(), POINT{r.right, (r.top + r.bottom) / 2});
         },
         0},
        {"right button on body",
         [this] {
             Send(WM_RBUTTONDOWN, MK_RBUTTON, CellCentre(4, 2));
             Send(WM_RBUTTONUP, 0, CellCentre(4, 2));
         },
         0},
        {"press body, release on heading",
         [this] {
             Send(WM_LBUTTONDOWN, MK_LBUTTON, CellCentre(4, 2));
             Send(WM_LBUTTONUP, 0, CellCentre(4, 0));
         },
         0},
        {"press heading, release on body",
         [this] {
             Send(WM_LBUTTONDOWN, MK_LBUTTON, CellCentre(4, 0));
             Send(WM_LBUTTONUP, 0, CellCentre(4, 2));
         },
         0},
        {"double click on body",
         [this] {
             const POINT p = CellCentre(4, 2);
             Send(WM_LBUTTONDOWN, MK_LBUTTON, p);
             Send(WM_LBUTTONUP, 0, p);
             Send(WM_LBUTTONDBLCLK, MK_LBUTTON, p);
             // The press-and-release pair toggles once. The double-click pair that follows must
             // not toggle again, so the total stays 1.
             Send(WM_LBUTTONUP, 0, p);
         },
         1},
        {"arrow right from the first body cell", [this] { Key(VK_RIGHT); }, 1},
        {"arrow down", [this] { Key(VK_DOWN); }, 1},
        {"arrow left at the label column", [this] { Key(VK_LEFT); }, 0},
        {"arrow up at the heading row", [this] { Key(VK_UP); }, 0},
        {"Page Down then Page Up",
         [this] {
             Key(VK_NEXT);
             Key(VK_PRIOR);
         },
         2},
        {"End then Home",
         [this] {
             Key(VK_END);
             Key(VK_HOME);
         },
         2},
        {"letter key", [this] { Key('A'); }, 0},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        form_->sg->SetCurrentCell(1, 1);
        toggles_ = 0;
        // RiverSelected is not reset between cases, so each case is judged against its own
        // starting value.
        const bool riverBefore = form_->Core().RiverSelected;
        c.act();
        EXPECT_EQ(toggles_, c.toggles);
        // An odd number of toggles flips the selection, and an even number restores it. For
        // example, Page Down then Page Up counts 2 and leaves it unchanged.
        EXPECT_EQ(form_->Core().RiverSelected, c.toggles % 2 ? !riverBefore : riverBefore);
        ExpectScreenShowsModel(*form_, c.name);
        EXPECT_EQ(form_->sg->Cells(0, 0),
                  form_->Core().RiverSelected ? L"for River:" : L"for Turn:");
    }
}

TEST_F(GridClickTest, ClickAtTheFlopSwitchesTheFiguresAndTakesTheFocus) {
    TMainForm shown(&desktop_, true);
    SetCards(shown.Core(), "Ah Kd 7c 7s 2h");
    shown.Core().Stage = 3;
    shown.Core().FinishPass(2);
    const std::wstring twoCards = shown.sg->Cells(2, 2);
    // The form holds the focus first, so the grid taking it on the click can be observed.
    SetFocus(shown.Handle());
    Click(shown.sg->Handle(), Centre(shown.sg->CellRect(2, 2)));
    EXPECT_EQ(GetFocus(), shown.sg->Handle());
    EXPECT_EQ(shown.sg->Cells(0, 0), L"for Turn:");
    // The Turn selection shows different figures in the body cell (2, 2).
    EXPECT_NE(shown.sg->Cells(2, 2), twoCards);
    Click(shown.sg->Handle(), Centre(shown.sg->CellRect(2, 2)));
    EXPECT_EQ(shown.sg->Cells(0, 0), L"for River:");
    // A second click restores the River selection and the figure saved before the first click.
    EXPECT_EQ(shown.sg->Cells(2, 2), twoCards);
}

// --- the equity figure and the count of opponents ------------------------------

class OpponentsTest : public MainFormTest {
  protected:
    // A flop hand is given so that every case starts with a computed figure for one opponent.
    void SetUp() override {
        SetCards(form_->Core(), "Ah Kd 7c 7s 2h");
        form_->Core().Stage = 3;
        form_->Core().FinishPass(2);
        ASSERT_TRUE(IsEquityFigure(WindowText(form_->lblEquity->Handle()), 1));
    }
    HWND Edit() const { return form_->OpponentsEdit(); }
    HWND Arrows() const { return form_->OpponentsUpDown(); }
    // The middle of the up-down's upper (more) or lower (fewer) arrow.
    POINT Arrow(bool up) const {
        RECT r{};
        GetClientRect(Arrows(), &r);
        // The up-down's arrows are stacked, so these are the middles of its upper and lower
        // quarters. For example, a 15 by 15 client gives (7, 3) for up and (7, 11) for down.
        return POINT{r.right / 2, up ? r.bottom / 4 : r.bottom * 3 / 4};
    }
};

TEST_F(OpponentsTest, EachWayOfChangingTheCountRecountsTheFigure) {
    struct ChangeCase {
        const char* name;
        int from;
        std::function<void()> act;
        int to;
    };
    // Counts stay within 1 and 9: the lower arrow at 1 and the upper arrow at 9 leave the count
    // unchanged. "new position" sets the up-down from outside, which must also recount.
    const ChangeCase cases[] = {
        {"click on the upper arrow", 1, [this] { Click(Arrows(), Arrow(true)); }, 2},
        {"click on the lower arrow", 3, [this] { Click(Arrows(), Arrow(false)); }, 2},
        {"lower arrow at 1", 1, [this] { Click(Arrows(), Arrow(false)); }, 1},
        {"upper arrow at 9", 9, [this] { Click(Arrows(), Arrow(true)); }, 9},
        {"two clicks", 4,
         [this] {
             Click(Arrows(), Arrow(true));
             Click(Arrows(), Arrow(true));
         },
         6},
        {"up key in the edit box", 8, [this] { SendMessageW(Edit(), WM_KEYDOWN, VK_UP, 0); }, 9},
        {"down key in the edit box", 2, [this] { SendMessageW(Edit(), WM_KEYDOWN, VK_DOWN, 0); },
         1},
        {"new position", 1, [this] { SendMessageW(Arrows(), UDM_SETPOS32, 0, 7); }, 7},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The core's count reaches the control too.
        form_->Core().SetOpponents(c.from);
        // The edit box and the up-down's position both follow the core's count before the action.
        ASSERT_EQ(WindowText(Edit()), std::to_wstring(c.from));
        ASSERT_EQ(SendMessageW(Arrows(), UDM_GETPOS32, 0, 0), c.from);
        c.act();
        EXPECT_EQ(form_->Core().Opponents, c.to);
        EXPECT_EQ(WindowText(Edit()), std::to_wstring(c.to));
        ASSERT_TRUE(form_->Core().View.equity.has_value());
        // The equity in the view model was computed again for the new count, not kept from before.
        EXPECT_EQ(form_->Core().View.equity->opponents, c.to) << "recounted";
        const std::wstring figure = WindowText(form_->lblEquity->Handle());
        EXPECT_TRUE(IsEquityFigure(figure, c.to)) << Narrow(figure);
        ExpectScreenShowsModel(*form_, c.name);
    }
}

// A click goes to the control the system finds under the pointer: every pixel
// of the arrows must be the up-down's, not the box's beside it, and count up in
// the upper half and down in the lower, all the way across.
TEST_F(MainFormTest, ClicksAnywhereOnTheArrowsChangeTheCount) {
    TMainForm shown(&desktop_, true);
    const HWND arrows = shown.OpponentsUpDown();
    const RECT place = ChildRect(arrows);
    auto under = [&](POINT at) {
        ClientToScreen(shown.Handle(), &at);
        return WindowFromPoint(at);
    };
    // Each pixel of the arrows' rectangle must hit-test to the up-down window.
    for (int y = place.top; y < place.bottom; ++y)
        for (int x = place.left; x < place.right; ++x)
            ASSERT_EQ(under(POINT{x, y}), arrows) << "at " << x << "," << y;
    for (int x = place.left; x < place.right; ++x) {
        for (const bool up : {true, false}) {
            SCOPED_TRACE(std::to_string(x) + (up ? " upper" : " lower"));
            shown.Core().SetOpponents(5);
            // The clicks land 3 px below the top and 4 px above the bottom. For example, for
            // 101..116 they land at y 104 and y 112.
            POINT at{x, up ? place.top + 3 : place.bottom - 4};
            ClientToScreen(shown.Handle(), &at);
            const HWND target = WindowFromPoint(at);
            // The point is converted into the client coordinates of whichever window is under it,
            // so the click goes where a real pointer would.
            ScreenToClient(target, &at);
            Click(target, at);
            // Each click starts from 5, so up must give 6 and down 4.
            EXPECT_EQ(shown.Core().Opponents, up ? 6 : 4);
        }
    }
}

TEST_F(MainFormTest, StartCountIsTheWindowsOrOne) {
    struct StartCase {
        int given;
        int counted;
    };
    // A count from 1 to 9 is kept. Any other count, such as 0, 10 or -2, starts the form at one
    // opponent.
    for (const StartCase c : {StartCase{3, 3}, StartCase{9, 9}, StartCase{1, 1}, StartCase{0, 1},
                              StartCase{10, 1}, StartCase{-2, 1}}) {
        SCOPED_TRACE(c.given);
        TMainForm form(&desktop_, false, c.given);
        EXPECT_EQ(form.Core().Opponents, c.counted);
        EXPECT_EQ(WindowText(form.lblEquity->Handle()),
                  L"Equity vs " + std::to_wstring(c.counted) + L": -");
        EXPECT_EQ(WindowText(form.OpponentsEdit()), std::to_wstring(c.counted));
        ExpectScreenShowsModel(form, "start-up");
    }
}

TEST_F(MainFormTest, FigureIsDrawnInBlackFromItsLeftEdge) {
    TMainForm shown(&desktop_, true);
    SetCards(shown.Core(), "Ah Kd 7c 7s 2h");
    shown.Core().Stage = 3;
    shown.Core().FinishPass(2);
    const auto screen = Capture(shown.Handle());
    const RECT figure = ChildRect(shown.lblEquity->Handle());
    const auto ink = screen->InkBox(figure, RGB(255, 255, 255));
    ASSERT_TRUE(ink.has_value());
    // The ink starts at most 2 px from the label's left edge: the figure is left-aligned.
    EXPECT_LE(ink->left - figure.left, 2);
    // Wider than "Equity vs 1: -" would be: the percentage is drawn.
    EXPECT_GE(ink->right - ink->left,
              TextSize(shown.lblEquity->Font(), L"Equity vs 1: 50.0%").cx - 3);
    // Black ink: its darkest pixel is black, or nearly so where the text is smoothed.
    EXPECT_LE(DarkestPixelLevel(*screen, *ink), 48);
    // The read-only edit box shows the count on the strip's white.
    const RECT edit = ChildRect(shown.OpponentsEdit());
    // A pixel just inside the edit's top-right corner is white, so the read-only box has no grey
    // fill.
    EXPECT_EQ(screen->Pixel(edit.right - 3, edit.top + 3), RGB(255, 255, 255));
    EXPECT_TRUE(screen->InkBox(RECT{edit.left + 2, edit.top + 2, edit.right - 2, edit.bottom - 2},
                               RGB(255, 255, 255)));
}

// --- the Help link ------------------------------------------------------------

std::wstring TempFolder(const wchar_t* name) {
    // create_directories does nothing if the folder already exists, so repeated runs reuse it.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(folder);
    return folder.wstring();
}

// The path a file URL names, as the shell reads it.
std::wstring PathOfUrl(const std::wstring& url) {
    wchar_t path[MAX_PATH * 2] = {};
    DWORD length = MAX_PATH * 2;
    // length is passed as the buffer size in characters. A failed conversion returns a marker text
    // that cannot equal any real path, so the comparison fails visibly.
    if (PathCreateFromUrlW(url.c_str(), path, &length, 0) != S_OK) return L"(not a file URL)";
    return path;
}

TEST_F(MainFormTest, HelpOpensThePageAtItsMainAnchor) {
    UrlRecorder recorder;
    // The folder name holds a space, '#' and '%', each of which a file URL must escape.
    const std::wstring folder = TempFolder(L"quorvel help #1 100%");
    const std::wstring page = folder + L"\\QVL-EMPIRE.html";
    // The temporary stream is closed at the end of this statement, so the page exists on disk
    // before the click.
    std::ofstream(std::filesystem::path(page)) << "<h1 id=\"MAIN\">help</h1>";

    form_->HelpFile = page;
    // (2, 2) lies inside the Help label, which the layout test puts at (8, 101).
    Click(form_->Label4->Handle(), POINT{2, 2});
    ASSERT_EQ(recorder.opened.size(), 1u);
    const std::wstring& url = recorder.opened[0];
    EXPECT_EQ(url.rfind(L"file:///", 0), 0u) << Narrow(url);
    ASSERT_GT(url.size(), 5u);
    EXPECT_EQ(url.substr(url.size() - 5), L"#MAIN") << Narrow(url);
    EXPECT_EQ(url.find(L' '), std::wstring::npos) << Narrow(url);
    // Dropping the 5 characters of "#MAIN" leaves a URL that the shell must read back as the
    // page's exact path.
    EXPECT_EQ(PathOfUrl(url.substr(0, url.size() - 5)), page);

    // A missing page is not handed on and nothing breaks.
    form_->HelpFile = folder + L"\\missing.html";
    form_->Label4Click();
    // The missing page adds no URL, so the count stays at the one from the click.
    EXPECT_EQ(recorder.opened.size(), 1u);
    std::filesystem::remove_all(folder);
}

TEST(FileUrl, NamesThePathForTheShell) {
    // The paths cover a space, '#', '%', non-ASCII letters and a UNC share.
    const wchar_t* paths[] = {
        L"C:\\Program Files\\Quorvel\\QVL-EMPIRE.html",
        L"C:\\a#b\\100% sure\\page.html",
        L"D:\\caf\u00e9\\\u0161ah.html",
        L"\\\\server\\share\\Quorvel\\QVL-EMPIRE.html",
    };
    for (const wchar_t* path : paths) {
        SCOPED_TRACE(Narrow(path));
        const std::wstring url = FileUrl(path, L"");
        EXPECT_EQ(url.rfind(L"file:", 0), 0u);
        // No raw space, '#' or backslash may remain in the URL: all are escaped or turned into
        // slashes.
        EXPECT_EQ(url.find_first_of(L" #\\"), std::wstring::npos) << Narrow(url);
        EXPECT_EQ(PathOfUrl(url), path);
        // An anchor only appends '#' and its name. An empty anchor leaves the URL as it was.
        EXPECT_EQ(FileUrl(path, L"MAIN"), url + L"#MAIN");
    }
}

TEST(HelpPage, ShippedBesideTheProgramWithTheMainAnchor) {
    // QUORVEL_HELP_PAGE names the page at build time, and HostPath turns that into a path this
    // process can open.
    std::ifstream page(std::filesystem::path(HostPath(QUORVEL_HELP_PAGE)));
    ASSERT_TRUE(page.good()) << QUORVEL_HELP_PAGE;
    // The whole page is read into one string through stream iterators, so a text split across
    // lines is still found.
    const std::string html((std::istreambuf_iterator<char>(page)), {});
    EXPECT_NE(html.find("id=\"MAIN\""), std::string::npos);
    // The page must mention the texts the form shows, so each status has an explanation in it.
    for (const char* status : {"Not connected to any poker table", "Waiting for new hand",
                               "Approx. Hand Value", "of 169", "Outs #", "Chance %", "Odds 1:"})
        EXPECT_NE(html.find(status), std::string::npos) << status;
}

} // namespace
} // namespace quorvel::test
