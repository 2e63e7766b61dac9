/*
 * Draws the table window in Qt from a TableState, following table_layout. The constructor converts
 * the deck's pictures to QImage once. Show stores a state and repaints at once. paintEvent draws
 * the felt and texts, then the ten plates, then the cards last so that they lie on top. Cards are
 * copied unscaled at whole pixels to the client profile's positions. firstPainted is emitted once,
 * after the first paint.
 */
#include "table_widget.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>

#include "table_layout.h"

namespace quorvel::demo {

namespace {

// Small converters from the layout's plain types to Qt's.
QColor ToQt(Colour c) {
    return QColor(c.r, c.g, c.b);
}

QRect ToQt(Box b) {
    return QRect(b.left, b.top, b.width, b.height);
}

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

// A copy Qt owns: opaque 0xffRRGGBB pixels.
QImage ToQt(const RgbImage& image) {
    QImage out(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Format_RGB32 wants 0xffRRGGBB, so the alpha byte is forced to 0xFF to keep every pixel
        // opaque.
        for (int x = 0; x < image.width; ++x) line[x] = 0xFF000000u | image.At(x, y);
    }
    return out;
}

QFont TableFont(int pixels, bool bold = false) {
    QFont font("Liberation Sans");
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

const QImage& TableWidget::Images::Face(const Card& card) const {
    // Cards are at suit * 13 + rank - 1, with rank counted from 1: suit 1, rank 13 gives 25. In
    // four-colour mode, suits 0 and 1 come from the 26 alternative pictures.
    if (fourColour && card.suit < 2) return alternative[card.suit * 13 + card.rank - 1];
    return faces[card.suit * 13 + card.rank - 1];
}

TableWidget::TableWidget(const Deck& deck, const ClientProfile& client, bool playMoney,
                         QWidget* parent)
    : QWidget(parent), client_(client), playMoney_(playMoney) {
    for (std::size_t i = 0; i < deck.faces.size(); ++i) deck_.faces[i] = ToQt(deck.faces[i]);
    for (std::size_t i = 0; i < deck.alternative.size(); ++i)
        deck_.alternative[i] = ToQt(deck.alternative[i]);
    deck_.back = ToQt(deck.back);
    deck_.fourColour = deck.fourColour;
    setFixedSize(kTableWidth, kTableHeight);
    // PaintTable fills the whole rectangle first, so Qt need not clear the background before a
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void TableWidget::Show(const TableState& state) {
    state_ = state;
    // repaint, unlike update, paints before it returns, which is what lets Show return with the
    // state on screen.
    repaint();
}

void TableWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintTable(painter);
    for (int seat = 1; seat <= kSeatCount; ++seat) PaintSeat(painter, seat);
    PaintCards(painter);
    // painted_ keeps the signal to the first paint. The zero-delay timer delivers it from the
    // event loop after this paint event has finished.
    if (!painted_) {
        painted_ = true;
        // After this paint has reached the screen.
        QTimer::singleShot(0, this, &TableWidget::firstPainted);
    }
}

void TableWidget::PaintTable(QPainter& painter) {
    painter.fillRect(rect(), ToQt(kRoom));
    painter.setRenderHint(QPainter::Antialiasing, true);

    const QRectF rail(ToQt(kRail));
    // The gradient's radius is half the rail's width, so the colour turns from inner to outer over
    // the last 15 % of that circle.
    QRadialGradient wood(rail.center(), rail.width() / 2);
    wood.setColorAt(kRailInnerStop, ToQt(kRailInner));
    wood.setColorAt(1.0, ToQt(kRailOuter));
    painter.setPen(QPen(ToQt(kRailEdge), kRailEdgeWidth));
    painter.setBrush(wood);
    painter.drawEllipse(rail);

    const QRectF felt = rail.adjusted(kFeltInset, kFeltInset, -kFeltInset, -kFeltInset);
    QRadialGradient cloth(felt.center(), felt.width() / 2);
    cloth.setColorAt(0.0, ToQt(kFeltCentre));
    cloth.setColorAt(1.0, ToQt(kFeltEdge));
    painter.setPen(Qt::NoPen);
    painter.setBrush(cloth);
    painter.drawEllipse(felt);
    painter.setPen(QPen(ToQt(kFeltLine), kFeltLineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(
        felt.adjusted(kFeltLineInset.x, kFeltLineInset.y, -kFeltLineInset.x, -kFeltLineInset.y));

    QFont logo = TableFont(kLogoPixels, true);
    logo.setLetterSpacing(QFont::AbsoluteSpacing, kLogoSpacing);
    painter.setFont(logo);
    painter.setPen(ToQt(kLogo));
    painter.drawText(ToQt(kLogoBox), Qt::AlignCenter, "QUORVEL");
    painter.setFont(TableFont(kSubtitlePixels));
    painter.drawText(ToQt(kSubtitleBox), Qt::AlignCenter, ToQt(Subtitle(playMoney_)));

    // Empty board spots.
    const QSize card = deck_.faces[0].size();
    painter.setPen(QPen(ToQt(kFeltLine), 1));
    // Spots mark the board places not yet dealt: on the flop BoardCount is 3, so k takes 3 and 4.
    // BoardCardLeft is indexed from 1. The -0.5 offset and the width and height less 1 put the 1
    // px pen on the card's outer pixels.
    for (int k = BoardCount(state_.stage); k < 5; ++k)
        painter.drawRoundedRect(QRectF(client_.BoardCardLeft[k + 1] - 0.5,
                                       client_.BoardCardTop - 0.5, card.width() - 1,
                                       card.height() - 1),
                                kSpotRadius, kSpotRadius);

    painter.setFont(TableFont(kHandTextPixels));
    painter.setPen(ToQt(kOutName));
    // Before the first hand there is no number, so nothing is drawn.
    if (state_.hand.number > 0)
        painter.drawText(QPoint(kHandTextAt.x, kHandTextAt.y), ToQt(HandText(state_)));

    painter.setFont(TableFont(kPotPixels, true));
    painter.setPen(ToQt(kPotText));
    painter.drawText(ToQt(kPotBox), Qt::AlignCenter, ToQt(PotText(state_, playMoney_)));

    // A dealer of 0 means no button; otherwise it indexes kButtons by seat.
    if (state_.hand.dealer > 0) {
        const QPoint at(kButtons[state_.hand.dealer].x, kButtons[state_.hand.dealer].y);
        painter.setPen(QPen(ToQt(kButtonEdge), kButtonEdgeWidth));
        painter.setBrush(ToQt(kButton));
        painter.drawEllipse(QPointF(at), kButtonRadius, kButtonRadius);
        painter.setFont(TableFont(kButtonPixels, true));
        painter.setPen(ToQt(kButtonText));
        // The "D" is centred in the square that bounds the disc.
        painter.drawText(QRect(at.x() - kButtonRadius, at.y() - kButtonRadius, 2 * kButtonRadius,
                               2 * kButtonRadius),
                         Qt::AlignCenter, "D");
    }
}

void TableWidget::PaintSeat(QPainter& painter, int seat) {
    const SeatView view = ViewOfSeat(state_, seat, playMoney_);
    const QRect plate(kPlates[seat].x, kPlates[seat].y, kPlateWidth, kPlateHeight);
    painter.setPen(QPen(ToQt(view.hero ? kHeroEdge : kPlateEdge), view.hero ? 2 : 1));
    painter.setBrush(ToQt(kPlate));
    // Pulling the rectangle in by half a pixel keeps a 1 px edge on whole pixels.
    painter.drawRoundedRect(QRectF(plate).adjusted(0.5, 0.5, -0.5, -0.5), kPlateRadius,
                            kPlateRadius);

    painter.setFont(TableFont(kPlatePixels, true));
    painter.setPen(ToQt(view.inHand ? kName : kOutName));
    // The name and stack boxes are relative to the plate, so they are moved to its corner.
    painter.drawText(ToQt(kPlateNameBox).translated(plate.topLeft()), Qt::AlignCenter,
                     ToQt(view.name));
    painter.setFont(TableFont(kPlatePixels));
    painter.setPen(ToQt(view.inHand ? kStack : kOutName));
    painter.drawText(ToQt(kPlateStackBox).translated(plate.topLeft()), Qt::AlignCenter,
                     ToQt(view.stack));
}

void TableWidget::PaintCards(QPainter& painter) {
    // There are no cards between hands.
    if (state_.stage == Stage::None) return;
    // Unscaled copies at whole pixels: the strip lands exactly where Quorvel
    // captures it. The second card leaves the first one's strip uncovered.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const Hand& hand = state_.hand;
    auto place = [&](const QImage& image, int stripLeft, int stripTop) {
        // The profile's point is where the strip starts, one pixel inside the bitmap's corner, so
        // the bitmap goes one pixel up and to the left of it.
        painter.drawImage(QPoint(stripLeft - 1, stripTop - 1), image);
    };
    auto placePair = [&](const QImage& first, const QImage& second, int seat) {
        const int left = client_.SeatLeft[seat], top = client_.SeatTop[seat];
        place(first, left, top);
        // The second card is shifted by the profile's offset and drop.
        place(second, left + client_.SecondCardOffset, top + client_.SecondCardDrop);
    };
    // The other players' backs are drawn first, then the player's two pockets at the player's
    // seat.
    for (int seat : hand.backs) placePair(deck_.back, deck_.back, seat);
    placePair(deck_.Face(hand.pockets[0]), deck_.Face(hand.pockets[1]), hand.seat);
    // Only the cards dealt by this stage are drawn, at the same 1-based board places as the spots.
    for (int k = 0; k < BoardCount(state_.stage); ++k)
        place(deck_.Face(hand.board[k]), client_.BoardCardLeft[k + 1], client_.BoardCardTop);
}

} // namespace quorvel::demo
