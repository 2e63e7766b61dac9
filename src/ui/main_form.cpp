#include "main_form.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QUrl>

#include "about_box.h"
#include "desktop.h"
#include "link_label.h"
#include "results_grid.h"
#include "trace.h"

namespace quorvel {

TMainForm* MainForm = nullptr;

namespace {

QFont PixelFont(const char* family, int pixels, bool bold = false) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QLabel* MakeLabel(QWidget* parent, QRect geometry, Qt::Alignment align) {
    auto* label = new QLabel(parent);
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
    if (label->text() != value) label->setText(value);
}

} // namespace

TMainForm::TMainForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      imKarte(300, 71, QImage::Format_RGB32), trace_(TraceRequested()) {
    setFixedSize(kClientWidth, kClientHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(PixelFont("MS Sans Serif", 11));
    imKarte.fill(Qt::white);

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

    FormCreate();
}

void TMainForm::FormCreate() {
    // Nothing reads the selection; the current cell starts at the first body cell.
    sg->SetCurrentCell(TResultsGrid::FixedCols, TResultsGrid::FixedRows);
    HelpFile = QCoreApplication::applicationDirPath() + QLatin1Char('/') +
               QString::fromLatin1(kHelpFileName);
    // The table reader's capture buffers are created here, before the stage is set.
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

void TMainForm::SyncView() {
    const QString caption = QString::fromStdString(View.Caption);
    if (windowTitle() != caption) setWindowTitle(caption);
    SetText(lblHand, View.lblHand);
    SetText(lblInfo, View.lblInfo);
    for (int col = 0; col < kGridCols; ++col)
        for (int row = 0; row < kGridRows; ++row)
            sg->SetCell(col, row, QString::fromStdString(View.Cells(col, row)));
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
    if (ARow == 0) {
        TResultsGrid::TextRect(painter, Rect, (left + right) / 2, top + 2, sg->Cells(ACol, ARow),
                               TextAlign::Center, fill, ink);
    } else if (ACol >= TResultsGrid::FixedCols) {
        TResultsGrid::TextRect(painter, Rect, right - 10, top + 2, sg->Cells(ACol, ARow),
                               TextAlign::Right, fill, ink);
    }
}

void TMainForm::sgClick() {
    btnChanceSelectorClick();
}

void TMainForm::Label4Click() {
    // Nothing tells the user about a missing page, as with the other failures.
    if (!QFileInfo::exists(HelpFile)) return;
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
    if (AboutBoxFrm) AboutBoxFrm->exec();
}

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
