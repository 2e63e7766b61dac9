// The About dialog: modal over the main window, its texts, fonts and colours,
// the links, the focus on OK and the frame at every showing.
#include <algorithm>
#include <functional>

#include "fake_desktop.h"
#include "win32_test_helpers.h"

namespace quorvel::test {
namespace {

// Closes a dialog that the test failed to close, so that a fault cannot hang the run.
void CALLBACK Watchdog(HWND, UINT, UINT_PTR timer, DWORD) {
    // The timer is killed first, so the watchdog fires only once. If the dialog is still open it
    // is ended with IDCANCEL, so a stuck test sees IDCANCEL instead of its expected result.
    KillTimer(nullptr, timer);
    if (AboutBoxFrm && AboutBoxFrm->Handle()) EndDialog(AboutBoxFrm->Handle(), IDCANCEL);
}

// SetUp points the global AboutBoxFrm at this fixture's dialog, so the main window's link shows
// it. TearDown clears the pointer, so no later test reaches a destroyed object.
class AboutBoxTest : public ::testing::Test {
  protected:
    void SetUp() override { AboutBoxFrm = &about_; }
    void TearDown() override { AboutBoxFrm = nullptr; }

    // Shows the dialog from the main window's "About" link, runs look on it
    // once it is up, and answers the dialog with the keys of press.
    INT_PTR ShowFromLink(const std::function<void(TAboutBoxFrm&)>& look, WPARAM press) {
        // OnShown runs once the dialog is up, inside its modal loop. look runs first; then a key
        // down and a key up are posted to the focused control. Because they are posted rather than
        // sent, the dialog's loop handles them after OnShown returns. Capturing look by reference
        // is valid because the dialog has closed before ShowFromLink returns.
        about_.OnShown = [&look, press](TAboutBoxFrm& about) {
            look(about);
            PostMessageW(GetFocus(), WM_KEYDOWN, press, 0);
            PostMessageW(GetFocus(), WM_KEYUP, press, 0);
        };
        // A ten-second thread timer with no window guards the modal loop, in case the posted keys
        // never close the dialog.
        const UINT_PTR watchdog = SetTimer(nullptr, 0, 10000, &Watchdog);
        // Clicking the link at (2, 2) opens the dialog modally, so Click returns only after the
        // dialog has closed.
        Click(form_.Label2->Handle(), POINT{2, 2});
        KillTimer(nullptr, watchdog);
        // OnShown is cleared so that a later showing cannot call this lambda after look has gone
        // out of scope.
        about_.OnShown = nullptr;
        return about_.Result();
    }

    // The in-memory desktop is declared before form_ because the form is built with its address.
    platform::FakeDesktop desktop_;
    // Hidden: showing a window costs a second under Wine without a window manager.
    TMainForm form_{&desktop_, false};
    TAboutBoxFrm about_;
};

TEST_F(AboutBoxTest, AboutLinkShowsTheDialogModallyWithOkFocused) {
    bool looked = false;
    const INT_PTR result = ShowFromLink(
        [this, &looked](TAboutBoxFrm& about) {
            looked = true;
            // While the dialog is up, the main window is disabled and owns the dialog, and OK
            // holds the focus.
            EXPECT_FALSE(IsWindowEnabled(form_.Handle())) << "modal over the main window";
            EXPECT_EQ(GetWindow(about.Handle(), GW_OWNER), form_.Handle());
            EXPECT_EQ(GetFocus(), about.OKButton);
            EXPECT_EQ(WindowText(about.Handle()), L"About Quorvel");
            const LONG_PTR style = GetWindowLongPtrW(about.Handle(), GWL_STYLE);
            // None of the caption or frame styles are set; the one-pixel frame is drawn by the
            // dialog itself, as the last test checks.
            EXPECT_FALSE(style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME | WS_DLGFRAME))
                << "no border and no title bar";
            RECT client{};
            GetClientRect(about.Handle(), &client);
            EXPECT_EQ(client, (RECT{0, 0, 405, 366}));
            RECT frame{}, area{};
            GetWindowRect(about.Handle(), &frame);
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
            // The frame's centre may differ from the work area's centre by one pixel, to allow for
            // rounding of odd halves.
            EXPECT_LE(std::abs(Centre(frame).x - Centre(area).x), 1);
            EXPECT_LE(std::abs(Centre(frame).y - Centre(area).y), 1);
        },
        VK_RETURN);
    EXPECT_TRUE(looked);
    EXPECT_EQ(result, IDOK) << "Return presses the default button";
    // After closing, the dialog's handle is null and the main window is enabled again.
    EXPECT_EQ(about_.Handle(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(form_.Handle()));
}

TEST_F(AboutBoxTest, EscapeClosesItToo) {
    EXPECT_EQ(ShowFromLink([](TAboutBoxFrm&) {}, VK_ESCAPE), IDCANCEL);
    EXPECT_TRUE(IsWindowEnabled(form_.Handle()));
}

// Each row gives a label getter, its expected top-left position, its text, the accepted faces, the
// pixel height, the weight, the colour and whether it is a link. A null text skips the text check;
// the disclaimer's text is checked by its own test.
struct AboutControl {
    const char* name;
    std::function<TLabel*(TAboutBoxFrm&)> label;
    POINT pos;
    const wchar_t* text;             // nullptr: the disclaimer
    std::vector<std::wstring> faces; // the face, or its stand-ins where it is missing
    int pixels;
    bool bold;
    COLORREF color;
    bool link;
};

TEST_F(AboutBoxTest, TextsSitAtTheirPositionsWithTheirFontsAndColours) {
    // The product and client lines use the brand colour RGB(0, 128, 255); the two links use pure
    // blue.
    const COLORREF brand = RGB(0, 128, 255), blue = RGB(0, 0, 255);
    const std::vector<std::wstring> tahoma = {L"Tahoma", L"Liberation Sans"};
    const std::vector<std::wstring> sansSerif = {L"MS Sans Serif", L"Liberation Sans"};
    const AboutControl controls[] = {
        {"product",
         [](TAboutBoxFrm& a) { return a.lblProduct.get(); },
         {24, 24},
         L"Quorvel",
         tahoma,
         27,
         true,
         brand,
         false},
        {"clients",
         [](TAboutBoxFrm& a) { return a.lblClients.get(); },
         {24, 56},
         L"for PartyPoker and EmpirePoker",
         tahoma,
         20,
         false,
         brand,
         false},
        {"homepage",
         [](TAboutBoxFrm& a) { return a.Label9.get(); },
         {24, 112},
         L"https://quorvel.example/",
         sansSerif,
         13,
         false,
         blue,
         true},
        {"e-mail",
         [](TAboutBoxFrm& a) { return a.Label1.get(); },
         {24, 130},
         L"support@quorvel.example",
         sansSerif,
         13,
         false,
         blue,
         true},
        {"disclaimer",
         [](TAboutBoxFrm& a) { return a.lblDisclaimer.get(); },
         {24, 216},
         nullptr,
         {L"Verdana", L"DejaVu Sans", L"Liberation Sans"},
         8,
         false,
         RGB(0, 0, 0),
         false},
    };
    // All checks run while the dialog is shown. A failing ASSERT_NE returns only from the lambda,
    // skipping the remaining controls, but OnShown still posts the key, so the dialog still
    // closes.
    ShowFromLink(
        [&controls](TAboutBoxFrm& about) {
            for (const auto& c : controls) {
                SCOPED_TRACE(c.name);
                const TLabel* label = c.label(about);
                ASSERT_NE(label, nullptr);
                const RECT rect = ChildRect(label->Handle());
                EXPECT_EQ(rect.left, c.pos.x);
                EXPECT_EQ(rect.top, c.pos.y);
                if (c.text) {
                    EXPECT_EQ(WindowText(label->Handle()), c.text);
                }
                const LOGFONTW font = FontOf(label->Font());
                // In GDI a negative lfHeight gives the character height in pixels, so a 27-pixel
                // font is expected as -27.
                EXPECT_EQ(font.lfHeight, -c.pixels);
                EXPECT_EQ(font.lfWeight, c.bold ? FW_BOLD : FW_NORMAL);
                EXPECT_EQ(font.lfQuality, CLEARTYPE_QUALITY);
                // The face actually used for drawing passes if it is any of the listed names.
                const std::wstring face = DrawnFace(label->Font());
                EXPECT_NE(std::find(c.faces.begin(), c.faces.end(), face), c.faces.end())
                    << Narrow(face);
                EXPECT_EQ(label->Color(), c.color);
                // A label counts as a link exactly when its OnClick handler is set.
                EXPECT_EQ(static_cast<bool>(label->OnClick), c.link);
                // Each text fits inside the box, clear of the frame.
                const RECT box{1, 1, 404, 365};
                RECT inside{};
                EXPECT_TRUE(IntersectRect(&inside, &rect, &box) && inside == rect) << rect;
                // A link shows the hand over it; other texts the arrow.
                const LRESULT handled = SendMessageW(label->Handle(), WM_SETCURSOR,
                                                     reinterpret_cast<WPARAM>(label->Handle()),
                                                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
                EXPECT_EQ(handled != 0 && GetCursor() == LoadCursorW(nullptr, IDC_HAND), c.link);
            }
            // The OK button has a fixed rectangle, is the default push button and uses an 11-pixel
            // font.
            EXPECT_EQ(ChildRect(about.OKButton), (RECT{128, 328, 193, 353}));
            EXPECT_EQ(WindowText(about.OKButton), L"OK");
            EXPECT_TRUE(GetWindowLongPtrW(about.OKButton, GWL_STYLE) & BS_DEFPUSHBUTTON);
            const auto font =
                reinterpret_cast<HFONT>(SendMessageW(about.OKButton, WM_GETFONT, 0, 0));
            EXPECT_EQ(FontOf(font).lfHeight, -11);
        },
        VK_RETURN);
}

TEST_F(AboutBoxTest, DisclaimerIsTheFullTextAndFitsItsBox) {
    ShowFromLink(
        [](TAboutBoxFrm& about) {
            const std::wstring text = WindowText(about.lblDisclaimer->Handle());
            EXPECT_EQ(
                text.rfind(L"The information provided by this software is provided \"AS IS\"", 0),
                0u);
            EXPECT_NE(text.find(L"A possibility exists thath the provided information"),
                      std::wstring::npos);
            EXPECT_NE(text.find(L"Altough Brenvik tries to ensure"), std::wstring::npos);
            const std::wstring end = L"it makes no guarantees about its correctness or accuracy.";
            EXPECT_EQ(text.substr(text.size() - end.size()), end);
            // The box is 393 - 24 = 369 pixels wide and 281 - 216 = 65 pixels high, the two limits
            // used in the measurement below.
            EXPECT_EQ(ChildRect(about.lblDisclaimer->Handle()), (RECT{24, 216, 393, 281}));
            EXPECT_TRUE(about.lblDisclaimer->WordWrap());
            // Word-wrapped at 369 pixels, the text needs no more than the 65 it has.
            const HDC dc = CreateCompatibleDC(nullptr);
            const HGDIOBJ old = SelectObject(dc, about.lblDisclaimer->Font());
            RECT needed{0, 0, 369, 0};
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed,
                      DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
            // The DC gets its first object back before it is deleted, so the label's font is not
            // left selected in it.
            SelectObject(dc, old);
            DeleteDC(dc);
            EXPECT_LE(needed.bottom, 65);
            EXPECT_LE(needed.right, 369);
        },
        VK_RETURN);
}

TEST_F(AboutBoxTest, LinksOpenHomepageAndMail) {
    // The recorder replaces the URL opener for this scope; its destructor resets the opener to
    // empty.
    UrlRecorder recorder;
    ShowFromLink(
        [](TAboutBoxFrm& about) {
            // Only the two links record an address, in click order, and the e-mail link adds
            // "mailto:". The clicks on the product line and the disclaimer add nothing, so exactly
            // two addresses are expected.
            Click(about.Label9->Handle(), POINT{3, 3});
            Click(about.Label1->Handle(), POINT{3, 3});
            // The other texts are not links.
            Click(about.lblProduct->Handle(), POINT{3, 3});
            Click(about.lblDisclaimer->Handle(), POINT{3, 3});
        },
        VK_RETURN);
    EXPECT_EQ(recorder.opened, (std::vector<std::wstring>{L"https://quorvel.example/",
                                                          L"mailto:support@quorvel.example"}));
}

TEST_F(AboutBoxTest, FrameRunsAlongAllFourEdgesAtEveryShowing) {
    // The dialog is shown twice, so the frame must be drawn again at the second showing, not only
    // at the first.
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        ShowFromLink(
            [](TAboutBoxFrm& about) {
                const auto screen = Capture(about.Handle());
                ASSERT_EQ(screen->Width(), 405);
                ASSERT_EQ(screen->Height(), 366);
                const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
                // Every fourth pixel along all four outer edges must be black.
                for (int x = 0; x < 405; x += 4) {
                    EXPECT_EQ(screen->Pixel(x, 0), black) << x;
                    EXPECT_EQ(screen->Pixel(x, 365), black) << x;
                }
                for (int y = 0; y < 366; y += 4) {
                    EXPECT_EQ(screen->Pixel(0, y), black) << y;
                    EXPECT_EQ(screen->Pixel(404, y), black) << y;
                }
                // A thin frame: white right inside it.
                for (const POINT p :
                     {POINT{1, 1}, POINT{403, 1}, POINT{1, 364}, POINT{403, 364}, POINT{6, 6}})
                    EXPECT_EQ(screen->Pixel(p.x, p.y), white) << p.x << "," << p.y;
            },
            VK_RETURN);
    }
}

TEST_F(AboutBoxTest, AboutLinkWithoutADialogDoesNothing) {
    // With no dialog object, neither the link nor the About button opens anything, and the main
    // window stays enabled.
    AboutBoxFrm = nullptr;
    form_.Label2Click();
    form_.btnAboutClick();
    EXPECT_TRUE(IsWindowEnabled(form_.Handle()));
}

} // namespace
} // namespace quorvel::test
