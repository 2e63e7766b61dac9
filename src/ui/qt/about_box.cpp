/*
 * Builds the borderless About dialog: coloured labels, two link labels that open the homepage and
 * a mailto: address through OpenDesktopUrl, a word-wrapped disclaimer and a default OK button that
 * accepts. On each show it centres itself on the screen, stretches the TShape border over the
 * whole dialog above the other children, focuses OK and then calls OnPlaced, so a listener sees
 * the final position.
 */
#include "about_box.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "desktop.h"
#include "link_label.h"

namespace quorvel {

TAboutBoxFrm* AboutBoxFrm = nullptr;

namespace {

const char* const kDisclaimer =
    "The information provided by this software is provided \"AS IS\" with no warranty of any "
    "kind, either express or implied. A possibility exists thath the provided information could "
    "include inaccuracies or errors. A possibility exists that unauthorised alterations could be "
    "made by third parties that could negatively impact this software. Altough Brenvik tries to "
    "ensure the integrity and the accurateness of the software, it makes no guarantees about its "
    "correctness or accuracy.";

void SetTextColor(QWidget* widget, const QColor& color) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    // Only the text colour of the widget's own palette changes; all other colours are kept.
    widget->setPalette(pal);
}

QLabel* MakeLabel(QWidget* parent, const char* text, QPoint pos, const QFont& font,
                  const QColor& color) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    SetTextColor(label, color);
    label->move(pos);
    label->adjustSize();
    return label;
}

TLinkLabel* MakeLink(QWidget* parent, const char* text, QPoint pos) {
    auto* link = new TLinkLabel(QString::fromLatin1(text), parent);
    link->setFont(PixelFont("MS Sans Serif", 13));
    // Pure blue text with a pointing-hand cursor marks these labels as clickable.
    SetTextColor(link, QColor(0, 0, 255));
    link->setCursor(Qt::PointingHandCursor);
    link->move(pos);
    link->adjustSize();
    return link;
}

} // namespace

TShape::TShape(QWidget* parent) : QWidget(parent) {
    // The border lies over the whole dialog, so it lets clicks pass through to the links and the
    // button under it, and paints no background that would hide them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    // Drawing up to width() - 1 and height() - 1 keeps the one-pixel cosmetic outline inside the
    // widget; drawing up to width() would push the right and bottom edges past it.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

TAboutBoxFrm::TAboutBoxFrm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("About Quorvel"));
    MakeWhiteForm(this, kClientWidth, kClientHeight);

    const QColor brand(0, 128, 255);
    lblProduct = MakeLabel(this, "Quorvel", QPoint(24, 24), PixelFont("Tahoma", 27, true), brand);
    lblClients = MakeLabel(this, "for PartyPoker and EmpirePoker", QPoint(24, 56),
                           PixelFont("Tahoma", 20), brand);
    Label9 = MakeLink(this, kHomepage, QPoint(24, 112));
    Label9->OnClick = [this] { Label9Click(); };
    Label1 = MakeLink(this, kSupportMail, QPoint(24, 130));
    Label1->OnClick = [this] { Label1Click(); };

    lblDisclaimer = new QLabel(QString::fromLatin1(kDisclaimer), this);
    lblDisclaimer->setTextFormat(Qt::PlainText);
    lblDisclaimer->setFont(PixelFont("Verdana", 8));
    lblDisclaimer->setWordWrap(true);
    lblDisclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDisclaimer->setGeometry(24, 216, 369, 65);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(128, 328, 65, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // The border is made last and raised again on each show, so it stays on top of every other
    // child.
    shpBorder = new TShape(this);
}

void TAboutBoxFrm::FormShow() {
    // The size is taken at show time, so the border follows any change to the dialog's size made
    // before it was shown.
    shpBorder->setGeometry(0, 0, width(), height());
    shpBorder->raise();
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // The client-size constants are used as the half-size, so the dialog is centred on its
        // content size.
        move(area.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    }
    OKButton->setFocus(Qt::OtherFocusReason);
    // The hook runs after the move, so it sees the dialog where it will appear.
    if (OnPlaced) OnPlaced();
}

void TAboutBoxFrm::showEvent(QShowEvent* event) {
    // FormShow runs before the base show handler, so the position and focus are set before the
    // dialog appears.
    FormShow();
    QDialog::showEvent(event);
}

void TAboutBoxFrm::Label9Click() {
    OpenDesktopUrl(QUrl(QString::fromLatin1(kHomepage)));
}

void TAboutBoxFrm::Label1Click() {
    // The mailto: scheme makes the desktop open a mail program rather than a browser.
    OpenDesktopUrl(QUrl(QStringLiteral("mailto:") + QString::fromLatin1(kSupportMail)));
}

} // namespace quorvel
