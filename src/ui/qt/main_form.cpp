/*
 * Builds the main window's controls at fixed pixel positions and wires the grid, links, spin box
 * and two timers to their handlers. It also serves as the tracking loop's front end. The timers
 * only forward to HandTracker, which calls back through the TrackerFrontEnd overrides. ShowTexts
 * copies the core's view into the controls, and OpenBoxes with MoveBox let the tracker move the
 * About dialog and the error box off a table. A card library failure stops both timers, closes the
 * window and ends the application once no About dialog is left visible.
 */
#include "main_form.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <thread>

#include "about_box.h"
#include "desktop.h"
#include "link_label.h"
#include "results_grid.h"

namespace quorvel {

// Set by main once the window exists and cleared before exit. The About dialog's OnPlaced callback
// checks it for null.
TMainForm* MainForm = nullptr;

namespace {

// A bold 14-pixel Arial label in plain text format, so core strings are never read as rich text.
QLabel* MakeLabel(QWidget* parent, QRect geometry, Qt::Alignment align) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    label->setAlignment(align);
    label->setFont(PixelFont("Arial", 14, true));
    return label;
}

// adjustSize runs after the font and text are set, so the label's rectangle, which TLinkLabel
// tests on release, matches the drawn text.
TLinkLabel* MakeLink(QWidget* parent, const char* text, QPoint pos) {
    auto* link = new TLinkLabel(QString::fromLatin1(text), parent);
    link->setFont(PixelFont("Arial", 11));
    link->move(pos);
    link->adjustSize();
    return link;
}

// A message box that lets the main window move it off the table before it
// is on screen: the size it shows at is known only then.
class TMessageBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;
    std::function<void()> OnPlaced;

  protected:
    // OnPlaced runs after the base handler, so the tracker sees the box at the size it is shown
    // at.
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (OnPlaced) OnPlaced();
    }
};

// Where a window of ours lies, in the desktop's placement coordinates: the
// screen's, frame included.
platform::WindowRect PlacementOf(const QWidget& w) {
    // Right and bottom are exclusive here. For example, a frame 100 wide at x 20 gives left 20 and
    // right 120, where QRect::right() would give 119.
    const QRect r = w.frameGeometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Skips setText when the text is unchanged, sparing a relayout and repaint on each pass that
// leaves a label as it was.
void SetText(QLabel* label, const std::string& text) {
    const QString value = QString::fromStdString(text);
    if (label->text() != value) label->setText(value);
}

} // namespace

TMainForm::TMainForm(platform::Desktop* desktop, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      trace_(TraceRequested()) {
    // Without a desktop passed in, the window makes and owns one. Because ownedDesktop_ is
    // declared before tracker_, it outlives the tracker that holds a reference to it.
    if (!desktop) {
        ownedDesktop_ = platform::CreateDesktop();
        desktop = ownedDesktop_.get();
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

    lblEquity = new QLabel(this);
    lblEquity->setTextFormat(Qt::PlainText);
    lblEquity->setGeometry(80, 101, 120, 15);
    lblEquity->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblEquity->setFont(PixelFont("Arial", 11));
    seOpponents = new QSpinBox(this);
    seOpponents->setGeometry(204, 101, 36, 15);
    seOpponents->setFont(PixelFont("Arial", 11));
    seOpponents->setRange(1, kMaxOpponents);
    seOpponents->setToolTip(QStringLiteral("Opponents"));
    // The spin box range of 1 to kMaxOpponents bounds every value that reaches the core through
    // seOpponentsChange.
    connect(seOpponents, &QSpinBox::valueChanged, this, [this](int n) { seOpponentsChange(n); });

    // Both error hooks start as the modal message box, and either can be replaced on its own.
    ShowPassError = [this](const QString& text) { ShowMessageBox(text); };
    ShowLibraryError = ShowPassError;

    tmrConnect = new QTimer(this);
    tmrConnect->setInterval(HandTracker::kConnectIntervalMs);
    connect(tmrConnect, &QTimer::timeout, this, [this] { tmrConnectTimer(); });
    CardsTimer = new QTimer(this);
    CardsTimer->setInterval(HandTracker::kCardsIntervalMs);
    connect(CardsTimer, &QTimer::timeout, this, [this] { CardsTimerTimer(); });

    // Start-up: nothing reads the grid's selection; the current cell starts at
    // the first body cell.
    sg->SetCurrentCell(TResultsGrid::FixedCols, TResultsGrid::FixedRows);
    HelpFile =
        FindHelpFile(QCoreApplication::applicationDirPath(), QStringLiteral(QUORVEL_DATA_DIR));
    // The tracker gets this window as its front end; its callbacks reach the private overrides
    // declared in the header.
    tracker_ = std::make_unique<HandTracker>(*desktop, static_cast<TrackerFrontEnd&>(*this));
    // The window counts one opponent until the user picks more.
    tracker_->Core.Opponents = 1;
    // The connect timer starts only after the tracker exists and FormCreate has run, so its first
    // timeout finds a prepared tracker.
    tracker_->FormCreate();
    tmrConnect->start();
}

TMainForm::~TMainForm() = default;

void TMainForm::tmrConnectTimer() {
    tracker_->tmrConnectTimer();
}

void TMainForm::CardsTimerTimer() {
    tracker_->CardsTimerTimer();
}

void TMainForm::ShowError(const std::string& text) {
    ShowPassError(QString::fromStdString(text));
}

void TMainForm::ShowLibraryFailure(const std::string& text) {
    ShowLibraryError(QString::fromStdString(text));
    // Stopping both timers keeps further passes from running once the failure has been shown.
    tmrConnect->stop();
    CardsTimer->stop();
    // main reads this flag after the start-up About dialog: it then skips the main loop and
    // returns 1.
    libraryFailed_ = true;
    close();
    // The program ends with the last box. An About dialog that is still up is
    // only hidden when it is closed, which does not end the application by
    // itself.
    if (AboutBoxFrm && AboutBoxFrm->isVisible())
        connect(AboutBoxFrm, &QDialog::finished, this, [] { QCoreApplication::exit(1); });
    else
        QCoreApplication::exit(1);
}

void TMainForm::SetCardsTimer(bool on) {
    if (on)
        CardsTimer->start();
    else
        CardsTimer->stop();
}

// Blocks the GUI thread, so no events or repaints are handled during the pause.
void TMainForm::Pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

platform::WindowId TMainForm::MainWindow() {
    return static_cast<platform::WindowId>(winId());
}

void TMainForm::MoveMainWindow(int left, int top) {
    move(left, top);
}

void TMainForm::ShowMessageBox(const QString& text) {
    // A stack object shown with exec. messageBox_ points at it only while exec runs, so OpenBoxes
    // and MoveBox never reach a destroyed box.
    TMessageBox box(QMessageBox::Critical, QStringLiteral("Quorvel"), text, QMessageBox::Ok, this);
    box.OnPlaced = [this] { tracker_->KeepBoxesClear(); };
    messageBox_ = &box;
    box.exec();
    messageBox_ = nullptr;
}

std::vector<OpenBox> TMainForm::OpenBoxes() {
    std::vector<OpenBox> boxes;
    // Only the About dialog and the error box are reported, and only while visible. Each entry
    // pairs the box's native id with its frame rectangle.
    for (QWidget* box : {static_cast<QWidget*>(AboutBoxFrm), messageBox_})
        if (box && box->isVisible())
            boxes.push_back({static_cast<platform::WindowId>(box->winId()), PlacementOf(*box)});
    return boxes;
}

// Matches by native id; an id that belongs to neither box moves nothing.
void TMainForm::MoveBox(platform::WindowId id, int left, int top) {
    for (QWidget* box : {static_cast<QWidget*>(AboutBoxFrm), messageBox_})
        if (box && static_cast<platform::WindowId>(box->winId()) == id) box->move(left, top);
}

void TMainForm::SyncView() {
    const WindowModel& view = Core().View;
    const QString caption = QString::fromStdString(view.Caption);
    if (windowTitle() != caption) setWindowTitle(caption);
    SetText(lblHand, view.lblHand);
    SetText(lblInfo, view.lblInfo);
    SetText(lblEquity, view.lblEquity);
    // QSignalBlocker keeps setValue from emitting valueChanged, so copying the core's count back
    // into the control does not call Core().SetOpponents again. A count below 1 leaves the control
    // as it is.
    if (seOpponents->value() != Core().Opponents && Core().Opponents >= 1) {
        const QSignalBlocker quiet(seOpponents);
        seOpponents->setValue(Core().Opponents);
    }
    // SetCell repaints only cells whose text differs, so rewriting every cell on each pass costs
    // little.
    for (int col = 0; col < kGridCols; ++col)
        for (int row = 0; row < kGridRows; ++row)
            sg->SetCell(col, row, QString::fromStdString(view.Cells(col, row)));
    if (trace_) viewTracer_.Trace(view);
}

void TMainForm::sgDrawCell(QPainter& painter, int ACol, int ARow, const QRect& Rect) {
    // Device-context terms: right is exclusive, so a right-aligned text ends
    // with its last pixel column at right - 11.
    const int left = Rect.x();
    const int top = Rect.y();
    const int right = Rect.x() + Rect.width();
    const QColor fill = sg->CellColor(ACol, ARow);
    const QColor ink = palette().color(QPalette::WindowText);
    // Heading row: the text is centred on the cell's middle. For example, a cell at x 10 and 64
    // wide has right 74 and centres on 42. TextRect fills the cell first, covering the default
    // text already drawn there.
    if (ARow == 0) {
        TResultsGrid::TextRect(painter, Rect, (left + right) / 2, top + 2, sg->Cells(ACol, ARow),
                               TextAlign::Center, fill, ink);
    } else if (ACol >= TResultsGrid::FixedCols) {
        TResultsGrid::TextRect(painter, Rect, right - 10, top + 2, sg->Cells(ACol, ARow),
                               TextAlign::Right, fill, ink);
    }
}

// Out-of-range counts are ignored. setValue emits valueChanged only when the value differs, so
// asking for the current value leaves the core at the 1 set at construction.
void TMainForm::SetOpponents(int n) {
    if (n >= 1 && n <= kMaxOpponents) seOpponents->setValue(n);
}

void TMainForm::seOpponentsChange(int n) {
    Core().SetOpponents(n);
}

void TMainForm::sgClick() {
    Core().btnChanceSelectorClick();
}

QString TMainForm::FindHelpFile(const QString& programDir, const QString& dataDir) {
    const QString name = QString::fromLatin1(kHelpFileName);
    const QString beside = programDir + QLatin1Char('/') + name;
    if (QFileInfo::exists(beside)) return beside;
    // A packaged quorvel lies in /usr/bin, its page in the data folder.
    const QString installed = dataDir + QLatin1Char('/') + name;
    if (QFileInfo::exists(installed)) return installed;
    // Falling back to the absent path makes Label4Click's existence check return quietly.
    return beside;
}

void TMainForm::Label4Click() {
    // Nothing tells the user about a missing page, as with the other failures.
    if (!QFileInfo::exists(HelpFile)) return;
    // The MAIN fragment opens the local page at that anchor.
    QUrl url = QUrl::fromLocalFile(HelpFile);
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
    // Runs modally; before the dialog has been made, nothing happens.
    if (AboutBoxFrm) AboutBoxFrm->exec();
}

// Centres only on the first showing, so a window moved later keeps its place when shown again. For
// example, an area of 1920 x 1040 at the origin has its centre at (959, 519), which puts the top
// left at (619, 461).
void TMainForm::showEvent(QShowEvent* event) {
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
