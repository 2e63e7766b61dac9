/*
 * Provides the Qt main window, which is both the widget and the MainCore it shows. It builds the
 * labels, results grid, links and two timers, and overrides each core operation to run the core's
 * version and then SyncView, so the controls follow each write. FormCreate makes the TableReader
 * and TableFinder on the window's desktop and hooks them to the cards timer, repaint and
 * ArrangeWindows; it runs before the connect timer starts, because every tick goes through Finder.
 * A cards tick reads the pockets, then the board, under TickBusy, and SyncView copies View into
 * the controls.
 */
#include "main_form.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <exception>

#include "platform/fake_desktop.h"
#include "table/card_library.h"

#include "about_box.h"
#include "desktop.h"
#include "link_label.h"
#include "results_grid.h"
#include "trace.h"

namespace quorvel {

TMainForm* MainForm = nullptr;

namespace {

QLabel* MakeLabel(QWidget* parent, QRect geometry, Qt::Alignment align) {
    auto* label = new QLabel(parent);
    // Plain text keeps strings from the core from being read as rich text markup.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    label->setAlignment(align);
    label->setFont(PixelFont("Arial", 14, true));
    return label;
}

TLinkLabel* MakeLink(QWidget* parent, const char* text, QPoint pos) {
    auto* link = new TLinkLabel(QString::fromLatin1(text), parent);
    link->setFont(PixelFont("Arial", 11));
    link->move(pos);
    link->adjustSize();
    return link;
}

void SetText(QLabel* label, const std::string& text) {
    const QString value = QString::fromStdString(text);
    // Setting only changed texts keeps a sync of an unchanged view from touching the label at all.
    if (label->text() != value) label->setText(value);
}

} // namespace

TMainForm::TMainForm(platform::Desktop* desktop, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      desktop_(desktop), trace_(TraceRequested()) {
    // A null desktop means the window owns one: the session's, or an empty fake desktop when none
    // can be created.
    if (!desktop_) {
        ownedDesktop_ = platform::CreateDesktop();
        // Without a display there is no table to find: an empty desktop.
        if (!ownedDesktop_) ownedDesktop_ = std::make_unique<platform::FakeDesktop>();
        desktop_ = ownedDesktop_.get();
    }
    MakeWhiteForm(this, kClientWidth, kClientHeight);

    lblHand = MakeLabel(this, QRect(8, 5, 129, 20), Qt::AlignLeft | Qt::AlignTop);
    lblInfo = MakeLabel(this, QRect(136, 5, 409, 16), Qt::AlignHCenter | Qt::AlignTop);

    sg = new TResultsGrid(this);
    sg->setGeometry(8, 24, 665, 77);
    sg->setFont(PixelFont("Arial", 12));
    sg->OnDrawCell = [this](QPainter& p, int col, int row, const QRect& r) {
        sgDrawCell(p, col, row, r);
    };
    sg->OnClick = [this] { sgClick(); };

    Label4 = MakeLink(this, "Help", QPoint(8, 101));
    Label4->OnClick = [this] { Label4Click(); };
    Label2 = MakeLink(this, "About", QPoint(40, 101));
    Label2->OnClick = [this] { Label2Click(); };

    // A trace line marks the start of the next operation: show what the one
    // before it wrote first, so the screen follows each operation. During
    // creation nothing is on screen yet.
    LogSink = [this](std::string_view line) {
        if (created_) SyncView();
        if (trace_) TraceLine("log: ", line);
    };
    MemoSink = [this](std::string_view line) {
        if (trace_) TraceLine("memo: ", line);
    };

    ShowPassError = [this](const QString& text) {
        QMessageBox::critical(this, QStringLiteral("Quorvel"), text);
    };
    // Both errors use the same message box by default; each can still be replaced on its own.
    ShowLibraryError = ShowPassError;

    tmrConnect = new QTimer(this);
    tmrConnect->setInterval(3000);
    connect(tmrConnect, &QTimer::timeout, this, [this] { tmrConnectTimer(); });
    CardsTimer = new QTimer(this);
    CardsTimer->setInterval(1000);
    connect(CardsTimer, &QTimer::timeout, this, [this] { CardsTimerTimer(); });

    // FormCreate runs before the connect timer starts, so the first tick finds Finder already
    // built; the cards timer is started only by Finder through EnableCardsTimer.
    FormCreate();
    tmrConnect->start();
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate() {
    // Nothing reads the selection; the current cell starts at the first body cell.
    sg->SetCurrentCell(TResultsGrid::FixedCols, TResultsGrid::FixedRows);
    HelpFile = QCoreApplication::applicationDirPath() + QLatin1Char('/') +
               QString::fromLatin1(kHelpFileName);
    // The reader creates the seven capture buffers.
    Reader = std::make_unique<TableReader>(*desktop_, static_cast<MainCore&>(*this));
    Reader->DisableCardsTimer = [this] { CardsTimer->stop(); };
    Reader->Repaint = [this](std::size_t) { repaint(); };
    Finder = std::make_unique<TableFinder>(*desktop_, static_cast<MainCore&>(*this), *Reader);
    Finder->EnableCardsTimer = [this] { CardsTimer->start(); };
    Finder->ArrangeWindows = [this] { ArrangeWindows(); };
    // The core's own start-up runs only after all hooks are set; created_ becomes true after it,
    // so its log lines do not sync a half-built view.
    MainCore::FormCreate();
    created_ = true;
    SyncView();
}

void TMainForm::UpdateHandName() {
    MainCore::UpdateHandName();
    SyncView();
}

void TMainForm::Calculate() {
    MainCore::Calculate();
    SyncView();
}

void TMainForm::ShowGameInfo() {
    MainCore::ShowGameInfo();
    SyncView();
}

void TMainForm::btnTurnClick() {
    MainCore::btnTurnClick();
    SyncView();
}

void TMainForm::btnRiverClick() {
    MainCore::btnRiverClick();
    SyncView();
}

void TMainForm::CalcRiverFromTurn() {
    MainCore::CalcRiverFromTurn();
    SyncView();
}

void TMainForm::UpdateRiverTable() {
    MainCore::UpdateRiverTable();
    SyncView();
}

void TMainForm::btnChanceSelectorClick() {
    MainCore::btnChanceSelectorClick();
    SyncView();
}

void TMainForm::ShowPreflopRank() {
    MainCore::ShowPreflopRank();
    SyncView();
}

void TMainForm::CalcHandValue(int stage) {
    MainCore::CalcHandValue(stage);
    SyncView();
}

void TMainForm::Button3Click() {
    MainCore::Button3Click();
    SyncView();
}

void TMainForm::FinishPass(int previousStage) {
    MainCore::FinishPass(previousStage);
    SyncView();
}

void TMainForm::tmrConnectTimer() {
    btnConnectClick();
}

void TMainForm::btnConnectClick() {
    try {
        Finder->btnConnectClick();
    } catch (const CardLibraryError& e) {
        // The texts are synced before the modal box, so the screen shows the state that led to the
        // failure while the message is open.
        SyncView();
        ShowLibraryError(QString::fromStdString(LibraryErrorMessage(e.what())));
        // Both timers stop before close(), so no tick runs against the failed reader while the
        // window ends.
        tmrConnect->stop();
        CardsTimer->stop();
        close();
        return;
    }
    SyncView();
}

void TMainForm::CardsTimerTimer() {
    // The message box runs a nested event loop in which timer ticks still arrive; this flag makes
    // them return at once.
    if (TickBusy) return;
    TickBusy = true;
    try {
        // The stage before the pass is kept both for FinishPass and to restore it when a pass is
        // dropped.
        const int previous = Stage;
        Reader->getPockets();
        // A seat of zero or less means no pockets were found for the player, so the stage goes
        // back to none.
        if (Reader->PocketSeat <= 0) {
            Stage = kStageNone;
        } else {
            btnRecogPocketsClick();
            if (Reader->PocketsRecognised) {
                Log("cardtimer-pockets recognized");
                Stage = kStagePockets;
                // All five board pictures are captured before any is recognised, so the board is
                // read from one set of captures.
                for (int k = 1; k <= 5; ++k) Reader->getCardPic(k);
                btnRecogCardsClick();
                // A table that changed while it was read gave a mix of two
                // pictures (the last hand's pockets with the next one's empty
                // board, say): the pass is dropped and the next one reads again.
                if (!Reader->CapturesStillMatch()) {
                    Log("table changed while read, pass dropped");
                    Stage = previous;
                }
            }
        }
        // FinishPass runs on every pass that did not throw, including ones where the pockets were
        // not recognised and the stage stayed unchanged.
        FinishPass(previous);
        lastPassError_.clear();
    } catch (const std::exception& e) {
        // The busy flag stays set while the box is open, so ticks that arrive
        // meanwhile return at once; an error that comes back pass after pass is
        // shown once.
        SyncView();
        const QString text = QString::fromUtf8(e.what());
        Log(std::string("pass failed: ") + e.what());
        if (text != lastPassError_) {
            lastPassError_ = text;
            // An error message repeated on consecutive failing passes opens the box once; a
            // successful pass clears the text above.
            ShowPassError(text);
        }
    }
    TickBusy = false;
}

void TMainForm::ArrangeWindows() {
    const auto table = desktop_->GetWindowPlacement(Reader->TableWindow);
    if (!table) return;
    const int w = table->Width(), h = table->Height();
    // For an 800 x 600 table the table goes to {4, 0, 804, 600} and this window to a top of 601.
    desktop_->SetWindowPlacement(Reader->TableWindow, {4, 0, w + 4, h});
    const platform::WindowId self = static_cast<platform::WindowId>(winId());
    const auto mine = desktop_->GetWindowPlacement(self);
    // Without a placement of our own (no X window yet) the frame is our size.
    const int myWidth = mine ? mine->Width() : frameGeometry().width();
    const int myHeight = mine ? mine->Height() : frameGeometry().height();
    // When the desktop cannot place the window, Qt moves it to the same spot instead.
    if (!desktop_->SetWindowPlacement(self, {4, h + 1, 4 + myWidth, h + 1 + myHeight}))
        move(4, h + 1);
}

void TMainForm::btnRecogPocketsClick() {
    Reader->btnRecogPocketsClick();
    SyncView();
}

void TMainForm::btnRecogCardsClick() {
    Reader->btnRecogCardsClick();
    SyncView();
}

void TMainForm::Button10Click() {
    Reader->Button10Click();
    SyncView();
}

void TMainForm::Button4Click() {
    Reader->Button4Click();
}

void TMainForm::Button8Click() {
    Reader->Button8Click();
}

void TMainForm::btnGetDealerClick() {
    Reader->btnGetDealerClick();
}

void TMainForm::SyncView() {
    const QString caption = QString::fromStdString(View.Caption);
    // The title is compared before setting, like the labels in SetText.
    if (windowTitle() != caption) setWindowTitle(caption);
    SetText(lblHand, View.lblHand);
    SetText(lblInfo, View.lblInfo);
    for (int col = 0; col < kGridCols; ++col)
        for (int row = 0; row < kGridRows; ++row)
            sg->SetCell(col, row, QString::fromStdString(View.Cells(col, row)));
    // Without tracing no JSON is built, so a sync costs only the control updates.
    if (!trace_) return;
    std::string json = ViewJson(View);
    if (json == tracedView_) return;
    tracedView_ = std::move(json);
    TraceLine("view: ", tracedView_);
}

void TMainForm::sgDrawCell(QPainter& painter, int ACol, int ARow, const QRect& Rect) {
    // Device-context terms: right is exclusive, so a right-aligned text ends
    // with its last pixel column at right - 11.
    const int left = Rect.x();
    const int top = Rect.y();
    const int right = Rect.x() + Rect.width();
    const QColor fill = sg->CellColor(ACol, ARow);
    const QColor ink = palette().color(QPalette::WindowText);
    // Only the header row is centred; body cells right of the fixed columns are right-aligned, and
    // fixed cells below the header are not drawn here.
    if (ARow == 0) {
        TResultsGrid::TextRect(painter, Rect, (left + right) / 2, top + 2, sg->Cells(ACol, ARow),
                               TextAlign::Center, fill, ink);
    } else if (ACol >= TResultsGrid::FixedCols) {
        // Example: a cell at x 100 and 60 wide gives right 160, and its text is anchored at 150.
        TResultsGrid::TextRect(painter, Rect, right - 10, top + 2, sg->Cells(ACol, ARow),
                               TextAlign::Right, fill, ink);
    }
}

void TMainForm::sgClick() {
    // Goes through the window's override, so the changed selection is synced to the screen.
    btnChanceSelectorClick();
}

void TMainForm::Label4Click() {
    // Nothing tells the user about a missing page, as with the other failures.
    if (!QFileInfo::exists(HelpFile)) return;
    QUrl url = QUrl::fromLocalFile(HelpFile);
    // The MAIN fragment opens the page at that anchor.
    url.setFragment(QStringLiteral("MAIN"));
    OpenDesktopUrl(url);
}

void TMainForm::Label2Click() {
    ShowAboutBox();
}

void TMainForm::btnAboutClick() {
    ShowAboutBox();
}

void TMainForm::ShowAboutBox() {
    // Nothing opens when no About dialog has been created.
    if (AboutBoxFrm) AboutBoxFrm->exec();
}

void TMainForm::showEvent(QShowEvent* event) {
    // Centring only at the first show lets later shows keep any position set since, such as the
    // one ArrangeWindows gives. Example: an available area of 1920 x 1040 at the origin has centre
    // (959, 519), so the window goes to (619, 461).
    if (!centred_) {
        centred_ = true;
        if (const QScreen* s = screen()) {
            const QRect area = s->availableGeometry();
            move(area.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
        }
    }
    QWidget::showEvent(event);
}

} // namespace quorvel
