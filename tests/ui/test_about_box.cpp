// The About dialog: layout, texts, links and the frame sized at each showing.
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "link_label.h"
#include "ui_test_helpers.h"

namespace quorvel::test {
namespace {

class AboutBoxTest : public ::testing::Test {
  protected:
    TAboutBoxFrm about;

    // Each test gets a fresh dialog from the fixture, and hiding it here keeps a window shown by
    // one test from staying open into the next.
    void TearDown() override { about.hide(); }
};

TEST_F(AboutBoxTest, IsAFramelessWhiteBoxOfFixedSize) {
    // 405 x 366 is the box's one size: equal minimum and maximum sizes leave the user no way to
    // resize it.
    EXPECT_EQ(about.size(), QSize(405, 366));
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_TRUE(about.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(about.windowTitle(), "About Quorvel");
    EXPECT_TRUE(about.autoFillBackground());
    EXPECT_EQ(about.palette().color(QPalette::Window), QColor(Qt::white));
}

// One expected label: how to reach it from the dialog, where it sits, its text, and the font and
// colour it must end up with.
struct AboutControl {
    const char* name;
    std::function<QLabel*(TAboutBoxFrm&)> label;
    QPoint pos;
    const char* text;
    // The family is checked after the font database has substituted for fonts that are not
    // installed, so it names the family actually used.
    const char* family; // as substituted
    int pixelSize;
    bool bold;
    QColor color;
};

TEST_F(AboutBoxTest, TextsSitAtTheirPositionsWithTheirFontsAndColours) {
    // The product and clients lines share the brand colour; the two link labels use pure blue.
    const QColor brand(0, 128, 255), blue(0, 0, 255);
    // Verdana's stand-in: DejaVu Sans where installed, else Liberation Sans.
    const char* verdana =
        QFontDatabase::hasFamily("DejaVu Sans") ? "DejaVu Sans" : "Liberation Sans";
    // A null text skips the text check, because the disclaimer's long text has its own test below.
    const AboutControl controls[] = {
        {"product",
         [](TAboutBoxFrm& a) { return a.lblProduct; },
         {24, 24},
         "Quorvel",
         "Liberation Sans",
         27,
         true,
         brand},
        {"clients",
         [](TAboutBoxFrm& a) { return a.lblClients; },
         {24, 56},
         "for PartyPoker and EmpirePoker",
         "Liberation Sans",
         20,
         false,
         brand},
        {"homepage",
         [](TAboutBoxFrm& a) { return a.Label9; },
         {24, 112},
         "https://quorvel.example/",
         "Liberation Sans",
         13,
         false,
         blue},
        {"e-mail",
         [](TAboutBoxFrm& a) { return a.Label1; },
         {24, 130},
         "support@quorvel.example",
         "Liberation Sans",
         13,
         false,
         blue},
        {"disclaimer",
         [](TAboutBoxFrm& a) { return a.lblDisclaimer; },
         {24, 216},
         nullptr,
         verdana,
         8,
         false,
         QColor(Qt::black)},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        QLabel* label = c.label(about);
        EXPECT_EQ(label->pos(), c.pos);
        if (c.text) {
            EXPECT_EQ(label->text(), c.text);
        }
        // QFontInfo reports the font that was actually matched, so the family, pixel size and
        // weight checked are those drawn, not those requested.
        const QFontInfo info(label->font());
        EXPECT_EQ(info.family(), c.family);
        EXPECT_EQ(info.pixelSize(), c.pixelSize);
        EXPECT_EQ(info.bold(), c.bold);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), c.color);
        // Each text fits inside the box, clear of the frame.
        EXPECT_TRUE(QRect(1, 1, 403, 364).contains(label->geometry()));
    }
    // Only the two link labels show a pointing hand, as a hint that they can be clicked.
    EXPECT_EQ(about.Label9->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(about.Label1->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(about.lblProduct->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(AboutBoxTest, DisclaimerIsTheFullTextAndFitsItsBox) {
    const QString text = about.lblDisclaimer->text();
    EXPECT_TRUE(text.startsWith("The information provided by this software is provided \"AS IS\""));
    EXPECT_TRUE(text.contains("A possibility exists thath the provided information"));
    EXPECT_TRUE(text.contains("Altough Brenvik tries to ensure"));
    EXPECT_TRUE(text.endsWith("it makes no guarantees about its correctness or accuracy."));
    // The label spans 24 to 393 across the 405-wide box, and 216 to 281 down, which ends above the
    // OK button's top at 328.
    EXPECT_EQ(about.lblDisclaimer->geometry(), QRect(24, 216, 369, 65));
    EXPECT_TRUE(about.lblDisclaimer->wordWrap());
    const QFontMetrics metrics(about.lblDisclaimer->font());
    // Laying the text out in a 369-wide column with 1000 pixels to grow into gives the height that
    // wrapping really needs; it must fit the label's 65.
    const QRect needed = metrics.boundingRect(QRect(0, 0, 369, 1000), Qt::TextWordWrap, text);
    EXPECT_LE(needed.height(), 65);
}

TEST_F(AboutBoxTest, OkIsTheDefaultButtonAndHasTheFocus) {
    EXPECT_EQ(about.OKButton->geometry(), QRect(128, 328, 65, 25));
    EXPECT_EQ(about.OKButton->text(), "OK");
    EXPECT_TRUE(about.OKButton->isDefault());
    // Focus is only settled once the window is shown and exposed, so the test waits for that
    // before checking it.
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_EQ(about.focusWidget(), static_cast<QWidget*>(about.OKButton));
    // Return activates the default button, which accepts the dialog and hides it.
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
}

TEST_F(AboutBoxTest, FrameFitsTheDialogAtEveryShowing) {
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        // Whatever happened to the frame in between, showing sizes it again.
        about.shpBorder->setGeometry(3, 3, 10, 10);
        about.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        EXPECT_EQ(about.shpBorder->geometry(), about.rect());
        EXPECT_TRUE(about.shpBorder->isVisible());
        // The frame lets mouse clicks pass through to the labels and button beneath it.
        EXPECT_TRUE(about.shpBorder->testAttribute(Qt::WA_TransparentForMouseEvents));
        const QRect area = about.screen()->availableGeometry();
        // A two-pixel allowance covers rounding when odd sizes are halved to centre the box.
        EXPECT_LE((about.geometry().center() - area.center()).manhattanLength(), 2);
        about.hide();
    }
}

TEST_F(AboutBoxTest, LinksOpenHomepageAndMail) {
    struct LinkCase {
        std::function<TLinkLabel*(TAboutBoxFrm&)> link;
        const char* url;
    };
    const LinkCase cases[] = {
        {[](TAboutBoxFrm& a) { return a.Label9; }, "https://quorvel.example/"},
        {[](TAboutBoxFrm& a) { return a.Label1; }, "mailto:support@quorvel.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Each case makes its own recorder, which starts empty, so each click must open exactly
        // one URL.
        UrlRecorder recorder;
        QTest::mouseClick(c.link(about), Qt::LeftButton);
        ASSERT_EQ(recorder.opened.size(), 1u);
        EXPECT_EQ(recorder.opened[0], QUrl(c.url));
    }
    // The other texts are not links.
    UrlRecorder recorder;
    // Clicks on the plain labels go through the same route, so the shared recorder must stay
    // empty.
    QTest::mouseClick(about.lblProduct, Qt::LeftButton);
    QTest::mouseClick(about.lblDisclaimer, Qt::LeftButton);
    EXPECT_TRUE(recorder.opened.empty());
}

} // namespace
} // namespace quorvel::test
