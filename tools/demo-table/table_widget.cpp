#include "table_widget.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>

#include <algorithm>

namespace quorvel::demo {

namespace {

constexpr const char* kRankLetters = "A23456789TJQK";
constexpr const char* kSuitLetters = "cdhs";

// Everything but the cards keeps its blue below 0xF0, so nothing drawn on the
// felt, under a seat's probe, can pass for a white card face.
const QColor kRoom(24, 28, 36);
const QColor kRailOuter(104, 64, 36);
const QColor kRailInner(58, 33, 18);
const QColor kFeltCentre(46, 132, 76);
const QColor kFeltEdge(22, 90, 48);
const QColor kFeltLine(70, 150, 96);
const QColor kPlate(30, 34, 42);
const QColor kPlateEdge(110, 116, 128);
const QColor kHeroEdge(226, 182, 64);
const QColor kName(236, 236, 226);
const QColor kOutName(140, 140, 140);
const QColor kStack(196, 222, 150);
const QColor kButton(236, 230, 204);
const QColor kPotText(240, 226, 160);
const QColor kLogo(60, 148, 92);

const QSize kPlateSize(96, 34);
// Name plates and dealer button spots, clear of every seat's cards and the board.
constexpr std::array<QPoint, kSeatCount + 1> kPlates = {
    QPoint(),         QPoint(414, 24),  QPoint(640, 116), QPoint(582, 206),
    QPoint(650, 376), QPoint(441, 413), QPoint(195, 415), QPoint(92, 306),
    QPoint(80, 200),  QPoint(100, 70),  QPoint(292, 46)};
constexpr std::array<QPoint, kSeatCount + 1> kButtons = {
    QPoint(),         QPoint(462, 78),  QPoint(620, 164), QPoint(622, 262),
    QPoint(626, 346), QPoint(426, 372), QPoint(302, 372), QPoint(116, 284),
    QPoint(192, 217), QPoint(130, 126), QPoint(314, 100)};
constexpr std::array<const char*, kSeatCount + 1> kNames = {
    "",      "Marlow", "Tesska", "Brindle", "Okonjo", "Vantreu",
    "Sable", "Ferro",  "Quill",  "Haddie",  "Lumen"};

// A back of our own when the deck has none or a bright one: no white anywhere.
QImage OwnBack(QSize size) {
    QImage back(size, QImage::Format_RGB32);
    back.fill(QColor(120, 30, 40));
    QPainter painter(&back);
    painter.setPen(QColor(170, 60, 70));
    for (int x = -size.height(); x < size.width(); x += 5)
        painter.drawLine(x, 0, x + size.height(), size.height());
    painter.setPen(QColor(80, 80, 80));
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return back;
}

bool ReadCard(const QString& path, const ClientProfile& client, QImage& image, QString& error) {
    if (!QFile::exists(path)) {
        error = "missing card file " + path;
        return false;
    }
    image = QImage(path, "BMP").convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        error = "cannot read " + path + " as a bitmap";
        return false;
    }
    if (image.width() < client.StripWidth + 1 || image.height() < client.StripHeight + 1) {
        error = path + " is too small for its corner strip";
        return false;
    }
    return true;
}

QString Money(int cents, bool playMoney) {
    if (playMoney) return QString::number(cents);
    return QString("$%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QChar('0'));
}

} // namespace

const QImage& Deck::Face(const Card& card) const {
    if (fourColour && card.suit < 2) return alternative[card.suit * 13 + card.rank - 1];
    return faces[card.suit * 13 + card.rank - 1];
}

bool LoadDeck(const QString& folder, const ClientProfile& client, Deck& deck, QString& error) {
    for (int suit = 0; suit < 4; ++suit) {
        for (int rank = 1; rank <= 13; ++rank) {
            const QString name = QString(kRankLetters[rank - 1]) + kSuitLetters[suit];
            if (!ReadCard(folder + name + ".bmp", client, deck.faces[suit * 13 + rank - 1], error))
                return false;
            if (suit < 2 && !ReadCard(folder + name + (suit == 0 ? "g" : "b") + ".bmp", client,
                                      deck.alternative[suit * 13 + rank - 1], error))
                return false;
        }
    }
    const QSize size = deck.faces[0].size();
    deck.back = QImage(folder + "back.bmp", "BMP").convertToFormat(QImage::Format_RGB32);
    // The probe of a seat falls on the back's pixel (1, probe row + 1).
    const bool usable = !deck.back.isNull() && deck.back.size() == size &&
                        qBlue(deck.back.pixel(1, client.ProbeRow + 1)) < 0xF0;
    if (!usable) deck.back = OwnBack(size);
    return true;
}

TableWidget::TableWidget(const Deck& deck, const ClientProfile& client, bool playMoney,
                         QWidget* parent)
    : QWidget(parent), deck_(deck), client_(client), playMoney_(playMoney) {
    setFixedSize(kTableWidth, kTableHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void TableWidget::Show(const TableState& state) {
    state_ = state;
    repaint();
}

void TableWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintTable(painter);
    for (int seat = 1; seat <= kSeatCount; ++seat) PaintSeat(painter, seat);
    PaintCards(painter);
    if (!painted_) {
        painted_ = true;
        // After this paint has reached the screen.
        QTimer::singleShot(0, this, &TableWidget::firstPainted);
    }
}

void TableWidget::PaintTable(QPainter& painter) {
    painter.fillRect(rect(), kRoom);
    painter.setRenderHint(QPainter::Antialiasing, true);

    const QRectF rail(36, 34, 728, 376);
    QRadialGradient wood(rail.center(), rail.width() / 2);
    wood.setColorAt(0.85, kRailInner);
    wood.setColorAt(1.0, kRailOuter);
    painter.setPen(QPen(QColor(30, 18, 10), 2));
    painter.setBrush(wood);
    painter.drawEllipse(rail);

    const QRectF felt = rail.adjusted(16, 16, -16, -16);
    QRadialGradient cloth(felt.center(), felt.width() / 2);
    cloth.setColorAt(0.0, kFeltCentre);
    cloth.setColorAt(1.0, kFeltEdge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cloth);
    painter.drawEllipse(felt);
    painter.setPen(QPen(kFeltLine, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(felt.adjusted(40, 34, -40, -34));

    QFont logo("Liberation Sans");
    logo.setPixelSize(30);
    logo.setBold(true);
    logo.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    painter.setFont(logo);
    painter.setPen(kLogo);
    painter.drawText(QRect(250, 250, 290, 36), Qt::AlignCenter, "QUORVEL");
    QFont small("Liberation Sans");
    small.setPixelSize(12);
    painter.setFont(small);
    painter.drawText(QRect(250, 286, 290, 18), Qt::AlignCenter,
                     playMoney_ ? "Play money  No Limit Hold'em" : "$0.50/$1  No Limit Hold'em");

    // Empty board spots.
    const QSize card = deck_.faces[0].size();
    painter.setPen(QPen(kFeltLine, 1));
    for (int k = BoardCount(state_.stage); k < 5; ++k)
        painter.drawRoundedRect(QRectF(client_.BoardCardLeft[k + 1] - 0.5,
                                       client_.BoardCardTop - 0.5, card.width() - 1,
                                       card.height() - 1),
                                4, 4);

    QFont info("Liberation Sans");
    info.setPixelSize(12);
    painter.setFont(info);
    painter.setPen(kOutName);
    if (state_.hand.number > 0)
        painter.drawText(QPoint(8, 18), QString("Hand #%1").arg(state_.hand.number));

    QFont pot("Liberation Sans");
    pot.setPixelSize(15);
    pot.setBold(true);
    painter.setFont(pot);
    painter.setPen(kPotText);
    const QRect potArea(250, 128, 286, 22);
    if (state_.stage == Stage::None) {
        painter.drawText(potArea, Qt::AlignCenter,
                         state_.hand.number > 0 ? "Waiting for the next hand"
                                                : "Waiting for players");
    } else {
        const int cents = state_.hand.pot[static_cast<int>(state_.stage)];
        painter.drawText(potArea, Qt::AlignCenter, "Pot: " + Money(cents, playMoney_));
    }

    if (state_.hand.dealer > 0) {
        const QPoint at = kButtons[state_.hand.dealer];
        painter.setPen(QPen(QColor(90, 84, 60), 1.5));
        painter.setBrush(kButton);
        painter.drawEllipse(QPointF(at), 11, 11);
        QFont d("Liberation Sans");
        d.setPixelSize(13);
        d.setBold(true);
        painter.setFont(d);
        painter.setPen(QColor(30, 30, 30));
        painter.drawText(QRect(at.x() - 11, at.y() - 11, 22, 22), Qt::AlignCenter, "D");
    }
}

void TableWidget::PaintSeat(QPainter& painter, int seat) {
    const Hand& hand = state_.hand;
    const bool inHand = state_.stage != Stage::None &&
                        (seat == hand.seat ||
                         std::find(hand.backs.begin(), hand.backs.end(), seat) != hand.backs.end());
    const bool hero = state_.stage != Stage::None && seat == hand.seat;
    const QRect plate(kPlates[seat], kPlateSize);
    painter.setPen(QPen(hero ? kHeroEdge : kPlateEdge, hero ? 2 : 1));
    painter.setBrush(kPlate);
    painter.drawRoundedRect(QRectF(plate).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);

    QFont name("Liberation Sans");
    name.setPixelSize(12);
    name.setBold(true);
    painter.setFont(name);
    painter.setPen(inHand ? kName : kOutName);
    painter.drawText(plate.adjusted(0, 2, 0, -17), Qt::AlignCenter, hero ? "You" : kNames[seat]);
    QFont stack("Liberation Sans");
    stack.setPixelSize(12);
    painter.setFont(stack);
    painter.setPen(inHand ? kStack : kOutName);
    const QString text = hand.number > 0 ? Money(hand.stacks[seat], playMoney_) : "";
    painter.drawText(plate.adjusted(0, 17, 0, -2), Qt::AlignCenter,
                     inHand || state_.stage == Stage::None ? text : "Folded");
}

void TableWidget::PaintCards(QPainter& painter) {
    if (state_.stage == Stage::None) return;
    // Unscaled copies at whole pixels: the strip lands exactly where Quorvel
    // captures it. The second card leaves the first one's strip uncovered.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const Hand& hand = state_.hand;
    auto place = [&](const QImage& image, int stripLeft, int stripTop) {
        painter.drawImage(QPoint(stripLeft - 1, stripTop - 1), image);
    };
    auto placePair = [&](const QImage& first, const QImage& second, int seat) {
        const int left = client_.SeatLeft[seat], top = client_.SeatTop[seat];
        place(first, left, top);
        place(second, left + client_.SecondCardOffset, top + client_.SecondCardDrop);
    };
    for (int seat : hand.backs) placePair(deck_.back, deck_.back, seat);
    placePair(deck_.Face(hand.pockets[0]), deck_.Face(hand.pockets[1]), hand.seat);
    for (int k = 0; k < BoardCount(state_.stage); ++k)
        place(deck_.Face(hand.board[k]), client_.BoardCardLeft[k + 1], client_.BoardCardTop);
}

} // namespace quorvel::demo
