// The main window as the user sees it: start-up texts, layout, refreshes,
// grid clicks and the Help and About links.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

#include "ui_test_helpers.h"

namespace quorvel::test {
namespace {

constexpr const char* kHeadings[] = {"No Pair",     "1 Pair",      "2 Pairs",
                                     "3 of a Kind", "Straight",    "Flush",
                                     "Full House",  "4 of a Kind", "Str. Flush"};
constexpr const char* kCategoryNames[] = {"Str. Flush", "4 of a Kind", "Full House",
                                          "Flush",      "Straight",    "3 of a Kind",
                                          "2 Pairs",    "1 Pair",      "High Card"};

class MainFormTest : public ::testing::Test {
  protected:
    std::unique_ptr<TMainForm> form = std::make_unique<TMainForm>();
};

// Checks the form straight after construction, before any refresh: headings in row 0, row labels
// in column 0, an empty body, and a core that is at stage 0, not connected, with the river figures
// selected.
TEST_F(MainFormTest, StartupShowsTheInitialTexts) {
    EXPECT_EQ(form->windowTitle(), "Quorvel for PartyPoker and EmpirePoker");
    EXPECT_EQ(form->lblHand->text(), "");
    EXPECT_EQ(form->lblInfo->text(), "Not connected to any poker table");
    EXPECT_EQ(form->Label4->text(), "Help");
    EXPECT_EQ(form->Label2->text(), "About");
    // Column 0 is the label column, so column col carries kHeadings[col - 1]. For example, column
    // 4 shows "3 of a Kind".
    for (int col = 1; col <= 9; ++col) EXPECT_EQ(form->sg->Cells(col, 0), kHeadings[col - 1]);
    EXPECT_EQ(form->sg->Cells(0, 1), "Outs #");
    EXPECT_EQ(form->sg->Cells(0, 2), "Chance %");
    EXPECT_EQ(form->sg->Cells(0, 3), "Odds 1:");
    EXPECT_EQ(form->sg->Cells(0, 0), "");
    // The body is columns 1 to 9 by rows 1 to 3, 27 cells in all. The streamed col,row pair names
    // the cell that failed.
    for (int col = 1; col <= 9; ++col)
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(form->sg->Cells(col, row), "") << col << "," << row;
    EXPECT_EQ(form->Core().Stage, 0);
    EXPECT_FALSE(form->Core().Connected);
    EXPECT_FALSE(form->Core().TickBusy);
    EXPECT_TRUE(form->Core().RiverSelected);
    // The help page is looked up beside the executable, not in the working directory, so the
    // result does not depend on where the tests are started.
    EXPECT_EQ(form->HelpFile, QCoreApplication::applicationDirPath() + "/QVL-EMPIRE.html");
}

// Equal minimum and maximum sizes make the window fixed. The flags keep minimise and the system
// menu but drop maximise.
TEST_F(MainFormTest, WindowIsAFixedWhiteStripWithoutMaximise) {
    EXPECT_EQ(form->size(), QSize(680, 116));
    EXPECT_EQ(form->minimumSize(), QSize(680, 116));
    EXPECT_EQ(form->maximumSize(), QSize(680, 116));
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form->autoFillBackground());
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(Qt::white));

    // The position can only be checked once the window is shown and exposed. The 1 px tolerance
    // absorbs rounding when halving even sizes such as 680.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QRect area = form->screen()->availableGeometry();
    const QPoint centre = form->geometry().center();
    EXPECT_LE(std::abs(centre.x() - area.center().x()), 1);
    EXPECT_LE(std::abs(centre.y() - area.center().y()), 1);
}

// One row of the layout table. The accessor is a lambda because the widget pointers exist only
// once a form has been built. An empty expected size means only the top-left corner is compared.
struct ControlLayout {
    const char* name;
    std::function<QWidget*(TMainForm&)> widget;
    QRect geometry; // empty size: only the position is fixed (auto-sized label)
    int pixelSize;
    bool bold;
};

TEST_F(MainFormTest, ControlsSitAtTheirPositionsWithTheirFonts) {
    // The two links, Label4 (Help) and Label2 (About), size themselves to their text, so they
    // carry a zero size here and only their positions are checked.
    const ControlLayout layouts[] = {
        {"lblHand", [](TMainForm& f) { return f.lblHand; }, QRect(8, 5, 129, 20), 14, true},
        {"lblInfo", [](TMainForm& f) { return f.lblInfo; }, QRect(136, 5, 409, 16), 14, true},
        {"sg", [](TMainForm& f) { return f.sg; }, QRect(8, 24, 665, 77), 12, false},
        {"Help", [](TMainForm& f) { return f.Label4; }, QRect(8, 101, 0, 0), 11, false},
        {"About", [](TMainForm& f) { return f.Label2; }, QRect(40, 101, 0, 0), 11, false},
    };
    for (const auto& layout : layouts) {
        // Tags every failure in this iteration with the control's name, because the loop body is
        // shared by all five controls.
        SCOPED_TRACE(layout.name);
        QWidget* w = layout.widget(*form);
        EXPECT_EQ(w->pos(), layout.geometry.topLeft());
        if (!layout.geometry.size().isEmpty()) {
            EXPECT_EQ(w->size(), layout.geometry.size());
        }
        // Inside the client area: nothing is cut off at the bottom.
        EXPECT_TRUE(form->rect().contains(w->geometry()));
        // QFontInfo reports the font actually resolved. If the system substitutes another family
        // or size for the requested one, these checks fail.
        const QFontInfo info(w->font());
        EXPECT_EQ(info.family(), "Liberation Sans");
        EXPECT_EQ(info.pixelSize(), layout.pixelSize);
        EXPECT_EQ(info.bold(), layout.bold);
    }
    // The mask drops vertical flags such as AlignVCenter, so only the horizontal alignment is
    // compared.
    EXPECT_EQ(form->lblHand->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(form->lblInfo->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(form->Label4->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(form->Label2->palette().color(QPalette::WindowText), QColor(Qt::black));
    // The two links do not overlap.
    EXPECT_FALSE(form->Label4->geometry().intersects(form->Label2->geometry()));
}

// Ten columns (labels plus nine categories) by four rows (headings plus three figure rows). Each
// cell is 65×17 with a one-pixel line between neighbours. QRect::right() is left + 64 for width
// 65, so a cell at x = 66 ends at 130, and the next one starts at 132.
TEST_F(MainFormTest, GridIsTenByFourCellsOfSixtyFiveBySeventeen) {
    const TResultsGrid& sg = *form->sg;
    for (int col = 0; col < 10; ++col) {
        for (int row = 0; row < 4; ++row) {
            const QRect r = sg.CellRect(col, row);
            EXPECT_EQ(r.size(), QSize(65, 17));
            // One grid line between neighbours.
            if (col > 0) {
                EXPECT_EQ(r.left(), sg.CellRect(col - 1, row).right() + 2);
            }
            if (row > 0) {
                EXPECT_EQ(r.top(), sg.CellRect(col, row - 1).bottom() + 2);
            }
            EXPECT_TRUE(sg.rect().contains(r));
        }
    }
    // A cell is a body cell only when both its column and its row are at least 1. (0,1) and (1,0)
    // are not; the far corner (9,3) is.
    EXPECT_FALSE(sg.IsBodyCell(0, 1));
    EXPECT_FALSE(sg.IsBodyCell(1, 0));
    EXPECT_TRUE(sg.IsBodyCell(1, 1));
    EXPECT_TRUE(sg.IsBodyCell(9, 3));
    // Headings, row labels and the corner are painted in the Button colour; body cells use Base.
    EXPECT_EQ(sg.CellColor(0, 0), sg.palette().color(QPalette::Button));
    EXPECT_EQ(sg.CellColor(5, 0), sg.palette().color(QPalette::Button));
    EXPECT_EQ(sg.CellColor(0, 2), sg.palette().color(QPalette::Button));
    EXPECT_EQ(sg.CellColor(5, 2), sg.palette().color(QPalette::Base));
}

// The longest texts each control can receive fit it in the substituted fonts.
TEST_F(MainFormTest, LongestTextsFitTheirControls) {
    // Measures with the label's own font. The limit 129 matches lblHand's width in the layout
    // table.
    const QFontMetrics hand(form->lblHand->font());
    for (const char* name : kCategoryNames) EXPECT_LE(hand.horizontalAdvance(name), 129) << name;
    EXPECT_LE(hand.height(), 20);

    const QFontMetrics info(form->lblInfo->font());
    // These are the widest status texts lblInfo can show; 409 is its width.
    for (const char* text : {"Not connected to any poker table", "Waiting for new hand",
                             "Hand 169 of 169", "Approx. Hand Value: 100%"})
        EXPECT_LE(info.horizontalAdvance(text), 409) << text;
    EXPECT_LE(info.height(), 17);

    // Headings are centred in 65 px; figures end 10 px short of the right edge
    // and must not run past the left edge; labels start 2 px in.
    const QFontMetrics grid(form->sg->font());
    for (const char* text : kCategoryNames) EXPECT_LE(grid.horizontalAdvance(text), 65) << text;
    for (const char* text : kHeadings) EXPECT_LE(grid.horizontalAdvance(text), 65) << text;
    for (const char* text : {"for River:", "for Turn:"})
        EXPECT_LE(grid.horizontalAdvance(text), 65) << text;
    // Figures are right-aligned 10 px short of the edge, which leaves 65 - 10 = 55 px.
    for (const char* text : {"1080.0", "100.0", "2162", "+++"})
        EXPECT_LE(grid.horizontalAdvance(text), 55) << text;
    // Row labels start 2 px in, which leaves 63 px.
    for (const char* text : {"Outs #", "Chance %", "Odds 1:"})
        EXPECT_LE(grid.horizontalAdvance(text), 63) << text;
    // Text is drawn 2 px below the cell top, so a 15 px line still fits inside the 17 px cell.
    EXPECT_LE(grid.height(), 15);
}

// A hand walked through its stages: after each operation the screen already
// shows what that operation wrote.
TEST_F(MainFormTest, EachRefreshShowsTheCoreTextsRightAway) {
    // Step holds the cards dealt, the stage forced on the core, the expected hand label, the
    // expected corner heading, whether the body stays empty, and the expected window title.
    struct Step {
        const char* cards;
        int stage;
        const char* hand;
        const char* heading;
        bool bodyEmpty;
        const char* caption;
    };
    // At stage 2 only two cards are known, so there is no hand name and no figures. Each title is
    // the card string with three leading spaces and one trailing space.
    const Step steps[] = {
        {"Ah Kd", 2, "", "", true, "   Ah Kd "},
        {"Ah Kd 7c 7s 2h", 3, "1 Pair", "for River:", false, "   Ah Kd 7c 7s 2h "},
        {"Ah Kd 7c 7s 2h Ad", 4, "2 Pairs", "for River:", false, "   Ah Kd 7c 7s 2h Ad "},
        {"Ah Kd 7c 7s 2h Ad Ac", 5, "Full House", "for River:", false, "   Ah Kd 7c 7s 2h Ad Ac "},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.cards);
        // The three refresh operations run in the order the core uses them. After each one,
        // ExpectScreenShowsModel compares screen and model, and the operation's name labels any
        // failure.
        SetCards(form->Core(), step.cards);
        form->Core().Stage = step.stage;
        form->Core().UpdateHandName();
        ExpectScreenShowsModel(*form, "UpdateHandName");
        EXPECT_EQ(form->lblHand->text(), step.hand);
        form->Core().Calculate();
        ExpectScreenShowsModel(*form, "Calculate");
        form->Core().ShowGameInfo();
        ExpectScreenShowsModel(*form, "ShowGameInfo");
        EXPECT_EQ(form->windowTitle(), step.caption);
        EXPECT_EQ(form->sg->Cells(0, 0), step.heading);
        // Folds all 27 body cells with AND: one non-empty cell makes the body count as filled.
        bool empty = true;
        for (int col = 1; col <= 9; ++col)
            for (int row = 1; row <= 3; ++row) empty = empty && form->sg->Cells(col, row).isEmpty();
        EXPECT_EQ(empty, step.bodyEmpty);
        // The preflop rank is shown only while two cards are known. For Ah Kd it reads "Hand 11 of
        // 169".
        if (step.stage == 2) {
            form->Core().ShowPreflopRank();
            ExpectScreenShowsModel(*form, "ShowPreflopRank");
            EXPECT_EQ(form->lblInfo->text(), "Hand 11 of 169");
        } else {
            EXPECT_TRUE(form->lblInfo->text().startsWith("Approx. Hand Value: "));
            // The evaluator's names replace the start-up headings.
            EXPECT_EQ(form->sg->Cells(1, 0), "High Card");
        }
    }
    // The river table marks the made hand (Full House, column 7).
    EXPECT_EQ(form->sg->Cells(7, 2), "100");
    // In the same column, row 3 ("Odds 1:") shows "+++" where the chance is 100.
    EXPECT_EQ(form->sg->Cells(7, 3), "+++");

    // The table is lost: a pass ending at stage 0 shows the start-up status.
    const int previous = form->Core().Stage;
    form->Core().Stage = 0;
    form->Core().FinishPass(previous);
    ExpectScreenShowsModel(*form, "FinishPass");
    EXPECT_EQ(form->lblInfo->text(), "Not connected to any poker table");
    EXPECT_EQ(form->lblHand->text(), "");
    EXPECT_EQ(form->windowTitle(), "Quorvel for PartyPoker and EmpirePoker");
    // Body figures are cleared along with the texts, so nothing from the lost hand stays on
    // screen.
    EXPECT_EQ(form->sg->Cells(5, 2), "");
}

// Checks the equity label and opponents spin box: layout, start-up value, the exact heads-up
// figure, live recalculation when the count changes, range checks and clearing when the hand ends.
TEST_F(MainFormTest, EquityFigureFollowsTheHandAndTheOpponentsControl) {
    // Right of "About" in the bottom strip, in the links' font, inside the window.
    EXPECT_EQ(form->lblEquity->geometry(), QRect(80, 101, 120, 15));
    EXPECT_EQ(form->seOpponents->geometry(), QRect(204, 101, 36, 15));
    for (QWidget* w :
         {static_cast<QWidget*>(form->lblEquity), static_cast<QWidget*>(form->seOpponents)}) {
        EXPECT_TRUE(form->rect().contains(w->geometry()));
        EXPECT_FALSE(w->geometry().intersects(form->Label2->geometry()));
        EXPECT_FALSE(w->geometry().intersects(form->sg->geometry()));
        EXPECT_EQ(QFontInfo(w->font()).pixelSize(), 11);
    }
    EXPECT_FALSE(form->lblEquity->geometry().intersects(form->seOpponents->geometry()));
    // 9 is the spin box maximum and 100.0% is the largest figure, so this is the widest text the
    // label can get.
    EXPECT_LE(QFontMetrics(form->lblEquity->font()).horizontalAdvance("Equity vs 9: 100.0%"),
              form->lblEquity->width());
    // One opponent until the user picks more; no hand, no figure.
    EXPECT_EQ(form->seOpponents->minimum(), 1);
    EXPECT_EQ(form->seOpponents->maximum(), 9);
    EXPECT_EQ(form->seOpponents->value(), 1);
    EXPECT_EQ(form->Core().Opponents, 1);
    EXPECT_EQ(form->lblEquity->text(), "Equity vs 1: -");

    // Pocket aces heads-up: the exact figure from the starting-hand table.
    SetCards(form->Core(), "Ah As");
    // With two pocket cards at stage 2, Calculate produces the figure marked exact, read from the
    // starting-hand table.
    form->Core().Stage = 2;
    form->Core().Calculate();
    EXPECT_EQ(form->lblEquity->text(), "Equity vs 1: 85.2%");
    ASSERT_TRUE(form->Core().View.equity);
    EXPECT_TRUE(form->Core().View.equity->exact);

    // The control: three opponents from now on, the figure shown again.
    form->seOpponents->setValue(3);
    EXPECT_EQ(form->Core().Opponents, 3);
    EXPECT_TRUE(form->lblEquity->text().startsWith("Equity vs 3: "))
        << form->lblEquity->text().toStdString();
    // The label shows the core's View.lblEquity string unchanged.
    EXPECT_EQ(form->lblEquity->text().toStdString(), form->Core().View.lblEquity);
    ASSERT_TRUE(form->Core().View.equity);
    EXPECT_EQ(form->Core().View.equity->opponents, 3);
    EXPECT_LT(form->Core().View.equity->equity, 0.852);
    // The arrow keys step it as a click on its arrows would.
    form->seOpponents->setFocus();
    QTest::keyClick(form->seOpponents, Qt::Key_Up);
    EXPECT_EQ(form->Core().Opponents, 4);

    // The window's own setter, as --opponents uses it; out of range is ignored.
    form->SetOpponents(9);
    EXPECT_EQ(form->seOpponents->value(), 9);
    EXPECT_TRUE(form->lblEquity->text().startsWith("Equity vs 9: "));
    // 0 and 10 lie outside 1..9, so both calls are dropped and Opponents stays at 9.
    form->SetOpponents(0);
    form->SetOpponents(10);
    EXPECT_EQ(form->Core().Opponents, 9);

    // The hand ends: the figure goes, the count stays.
    const int previous = form->Core().Stage;
    form->Core().Stage = 0;
    form->Core().FinishPass(previous);
    // Only the figure is reset to "-"; the opponent count in the text stays at 9.
    EXPECT_EQ(form->lblEquity->text(), "Equity vs 9: -");
    EXPECT_FALSE(form->Core().View.equity);
}

// Turn and river buttons change labPosition and refill the grid. Button3Click appends the current
// hand name to Memo1.
TEST_F(MainFormTest, HiddenButtonsRunTheirOperations) {
    SetCards(form->Core(), "Ah Kd 7c 7s 2h");
    form->Core().Stage = 3;
    form->Core().btnTurnClick();
    ExpectScreenShowsModel(*form, "btnTurnClick");
    EXPECT_EQ(form->Core().View.labPosition, "Turn Chances");
    // Of 47 turn cards, the 11 aces, kings, sevens and twos improve the pair.
    EXPECT_EQ(form->sg->Cells(2, 1), "36");
    form->Core().btnRiverClick();
    ExpectScreenShowsModel(*form, "btnRiverClick");
    EXPECT_EQ(form->Core().View.labPosition, "River Chances");
    form->Core().Button3Click();
    EXPECT_EQ(form->Core().View.Memo1.back(), "1 Pair");
}

// --- grid clicks ----------------------------------------------------------

struct ClickCase {
    // Name for the trace, action on the grid, and the number of "chance selector" log lines it
    // must produce.
    const char* name;
    std::function<void(TResultsGrid&)> act;
    int toggles;
};

// Starts every grid test at the flop with the full refresh done and the river figures shown. The
// log sink is wrapped to count selector toggles.
class GridClickTest : public MainFormTest {
  protected:
    int toggles = 0;

    void SetUp() override {
        SetCards(form->Core(), "Ah Kd 7c 7s 2h");
        form->Core().Stage = 3;
        form->Core().UpdateHandName();
        form->Core().Calculate();
        form->Core().ShowGameInfo();
        ASSERT_EQ(form->sg->Cells(0, 0), "for River:");
        // The previous sink is captured by value and still called, so existing logging keeps
        // working. Only the exact line "chance selector" is counted.
        auto log = form->Core().LogSink;
        form->Core().LogSink = [this, log](std::string_view line) {
            if (line == "chance selector") ++toggles;
            if (log) log(line);
        };
    }
};

// Clicks at the centre of the given cell, with the left button unless told otherwise.
void Click(TResultsGrid& g, int col, int row, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(&g, button, {}, CellCentre(g, col, row));
}

TEST_F(GridClickTest, OnlyBodyCellsAndKeyMovesToggleTheSelector) {
    // Only a left press and release on the same body cell, or a key move that lands on a body
    // cell, toggles. In the double-click case the first press and release count once and the
    // double-click events add nothing. Moves that would reach column 0 or row 0 do not toggle.
    const ClickCase cases[] = {
        {"click body cell", [](TResultsGrid& g) { Click(g, 4, 2); }, 1},
        {"click last body cell", [](TResultsGrid& g) { Click(g, 9, 3); }, 1},
        {"click heading", [](TResultsGrid& g) { Click(g, 4, 0); }, 0},
        {"click row label", [](TResultsGrid& g) { Click(g, 0, 2); }, 0},
        {"click corner", [](TResultsGrid& g) { Click(g, 0, 0); }, 0},
        {"right button on body", [](TResultsGrid& g) { Click(g, 4, 2, Qt::RightButton); }, 0},
        {"press body, release on heading",
         [](TResultsGrid& g) {
             QTest::mousePress(&g, Qt::LeftButton, {}, CellCentre(g, 4, 2));
             QTest::mouseRelease(&g, Qt::LeftButton, {}, CellCentre(g, 4, 0));
         },
         0},
        {"press heading, release on body",
         [](TResultsGrid& g) {
             QTest::mousePress(&g, Qt::LeftButton, {}, CellCentre(g, 4, 0));
             QTest::mouseRelease(&g, Qt::LeftButton, {}, CellCentre(g, 4, 2));
         },
         0},
        {"double click on body",
         [](TResultsGrid& g) {
             const QPoint p = CellCentre(g, 4, 2);
             QTest::mousePress(&g, Qt::LeftButton, {}, p);
             QTest::mouseRelease(&g, Qt::LeftButton, {}, p);
             QTest::mouseDClick(&g, Qt::LeftButton, {}, p);
             QTest::mouseRelease(&g, Qt::LeftButton, {}, p);
         },
         1},
        {"arrow right from the first body cell",
         [](TResultsGrid& g) { QTest::keyClick(&g, Qt::Key_Right); }, 1},
        {"arrow down", [](TResultsGrid& g) { QTest::keyClick(&g, Qt::Key_Down); }, 1},
        {"arrow left at the label column",
         [](TResultsGrid& g) { QTest::keyClick(&g, Qt::Key_Left); }, 0},
        {"arrow up at the heading row", [](TResultsGrid& g) { QTest::keyClick(&g, Qt::Key_Up); },
         0},
        {"End then Home",
         [](TResultsGrid& g) {
             QTest::keyClick(&g, Qt::Key_End);
             QTest::keyClick(&g, Qt::Key_Home);
         },
         2},
        {"letter key", [](TResultsGrid& g) { QTest::keyClick(&g, Qt::Key_A); }, 0},
    };
    // Every case starts from cell (1,1) with a zeroed counter. An odd count must flip
    // RiverSelected and an even one must leave it unchanged.
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        form->sg->SetCurrentCell(1, 1);
        toggles = 0;
        const bool riverBefore = form->Core().RiverSelected;
        c.act(*form->sg);
        EXPECT_EQ(toggles, c.toggles);
        EXPECT_EQ(form->Core().RiverSelected, c.toggles % 2 ? !riverBefore : riverBefore);
        ExpectScreenShowsModel(*form, c.name);
        // The corner heading must always name the figures currently selected.
        EXPECT_EQ(form->sg->Cells(0, 0), form->Core().RiverSelected ? "for River:" : "for Turn:");
    }
}

// A second click on the same body cell switches back, and the river figures return unchanged.
TEST_F(GridClickTest, ClickAtTheFlopSwitchesTheFigures) {
    const QString twoCards = form->sg->Cells(2, 2);
    Click(*form->sg, 2, 2);
    EXPECT_EQ(form->sg->Cells(0, 0), "for Turn:");
    EXPECT_NE(form->sg->Cells(2, 2), twoCards);
    Click(*form->sg, 2, 2);
    EXPECT_EQ(form->sg->Cells(0, 0), "for River:");
    EXPECT_EQ(form->sg->Cells(2, 2), twoCards);
}

// Focus can only move once the window is shown. A heading click does not toggle, yet it still
// gives the grid the focus.
TEST_F(GridClickTest, ClickGivesTheGridTheFocus) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->sg->clearFocus();
    Click(*form->sg, 3, 0);
    EXPECT_EQ(form->focusWidget(), static_cast<QWidget*>(form->sg));
}

// --- Help and About links ---------------------------------------------------

TEST_F(MainFormTest, HelpOpensThePageAtItsMainAnchor) {
    // UrlRecorder collects the URLs the form asks to open, so the test can inspect them.
    UrlRecorder recorder;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString page = dir.filePath("QVL-EMPIRE.html");
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The page only needs to exist; its content carries the MAIN anchor the link points at.
    file.write("<h1 id=\"MAIN\">help</h1>");
    file.close();

    form->HelpFile = page;
    // Setting HelpFile after construction overrides the path computed at start-up.
    QTest::mouseClick(form->Label4, Qt::LeftButton);
    ASSERT_EQ(recorder.opened.size(), 1u);
    EXPECT_TRUE(recorder.opened[0].isLocalFile());
    EXPECT_EQ(recorder.opened[0].toLocalFile(), page);
    EXPECT_EQ(recorder.opened[0].fragment(), "MAIN");

    // A missing page is not handed on and nothing breaks.
    form->HelpFile = dir.filePath("missing.html");
    // A missing page is checked before opening, so the recorder count stays at 1.
    form->Label4Click();
    EXPECT_EQ(recorder.opened.size(), 1u);
}

// The page beside the program wins (the build tree, the Windows folder); an
// installed quorvel in /usr/bin finds it in the data folder instead.
TEST(HelpPage, FoundBesideTheProgramElseInTheDataFolder) {
    // Whether the page exists beside the program, whether it exists in the data folder, and which
    // folder, relative to the temporary root, is expected.
    struct Case {
        bool beside, installed;
        const char* expected;
    };
    // When neither page exists, the path beside the program is still returned.
    const Case cases[] = {
        {true, true, "bin"},
        {true, false, "bin"},
        {false, true, "share/quorvel"},
        {false, false, "bin"},
    };
    for (const Case& c : cases) {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString bin = root.filePath("bin");
        const QString data = root.filePath("share/quorvel");
        ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(data));
        // Opening a QFile for writing creates an empty file; pages marked absent are never opened
        // and so never exist.
        const std::pair<bool, QString> pages[] = {{c.beside, bin}, {c.installed, data}};
        for (const auto& [present, folder] : pages) {
            QFile page(folder + "/QVL-EMPIRE.html");
            if (present) {
                ASSERT_TRUE(page.open(QIODevice::WriteOnly));
            }
        }
        const QString expected =
            root.filePath(QString::fromLatin1(c.expected) + "/QVL-EMPIRE.html");
        EXPECT_EQ(TMainForm::FindHelpFile(bin, data).toStdString(), expected.toStdString())
            << "beside " << c.beside << ", installed " << c.installed;
    }
}

TEST(HelpPage, ShippedBesideTheProgramWithTheMainAnchor) {
    // QUORVEL_HELP_PAGE is a path macro supplied at build time. The page must contain the anchor
    // and the status texts the form shows.
    QFile page(QStringLiteral(QUORVEL_HELP_PAGE));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << QUORVEL_HELP_PAGE;
    const QByteArray html = page.readAll();
    EXPECT_TRUE(html.contains("id=\"MAIN\""));
    for (const char* status : {"Not connected to any poker table", "Waiting for new hand",
                               "Approx. Hand Value", "of 169", "Outs #", "Chance %", "Odds 1:"})
        EXPECT_TRUE(html.contains(status)) << status;
}

// The About box runs modally, so the click does not return until the dialog closes. A zero-delay
// timer therefore runs inside the dialog's own event loop to record what is active and press
// Return.
TEST_F(MainFormTest, AboutLinkShowsTheDialogModally) {
    TAboutBoxFrm about;
    AboutBoxFrm = &about;
    QWidget* modal = nullptr;
    QWidget* focused = nullptr;
    QTimer::singleShot(0, [&] {
        modal = QApplication::activeModalWidget();
        focused = about.focusWidget();
        QTest::keyClick(&about, Qt::Key_Return);
    });
    // A watchdog so that a dialog that ignores Return cannot hang the run.
    QTimer::singleShot(5000, &about, [&] { about.reject(); });
    QTest::mouseClick(form->Label2, Qt::LeftButton);
    // Resets the global before any check can fail, so the dialog, a local about to be destroyed,
    // is never left reachable to later tests.
    AboutBoxFrm = nullptr;
    EXPECT_EQ(modal, &about);
    EXPECT_EQ(focused, static_cast<QWidget*>(about.OKButton));
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
}

// With no About dialog set, neither entry point shows anything or opens a modal window.
TEST_F(MainFormTest, AboutLinkWithoutADialogDoesNothing) {
    ASSERT_EQ(AboutBoxFrm, nullptr);
    form->Label2Click();
    form->btnAboutClick();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace quorvel::test
