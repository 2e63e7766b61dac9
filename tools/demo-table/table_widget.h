// The table window: felt, seats, button and pot drawn with QPainter, and the
// card bitmaps of the client folder placed pixel for pixel where Quorvel
// captures them.
#pragma once

#include <QImage>
#include <QWidget>

#include <array>

#include "dealer.h"

namespace quorvel::demo {

inline constexpr int kTableWidth = 800;
inline constexpr int kTableHeight = 460;

// Where a card's corner strip lies in the client area; the strip is the
// card file's 13 x 40 block from pixel (1, 1).
inline constexpr int kStripWidth = 13;
inline constexpr int kStripHeight = 40;
inline constexpr std::array<int, kSeatCount + 1> kSeatLeft = {0,   517, 651, 684, 660, 456,
                                                              210, 19,  7,   29,  220};
inline constexpr std::array<int, kSeatCount + 1> kSeatTop = {0,   11,  41,  191, 301, 338,
                                                             340, 287, 181, 50,  36};
inline constexpr int kSecondCardRight = 17;
inline constexpr int kSecondCardDown = 2;
inline constexpr std::array<int, 5> kBoardLeft = {250, 309, 368, 427, 486};
inline constexpr int kBoardTop = 162;

// Quorvel's face-up test on a colour 0x00BBGGRR.
inline constexpr int kFaceUpAbove = 16000000;

struct Deck {
    std::array<QImage, 52> faces;       // by suit * 13 + rank - 1
    std::array<QImage, 26> alternative; // clubs then diamonds, four-colour
    QImage back;
    bool fourColour = false;

    const QImage& Face(const Card& card) const;
};

// Reads the 78 card files and back.bmp from folder (ending in "/"). A missing
// or unsuitable back is replaced by one of our own. False, with the reason in
// error, when a card file is missing, unreadable or too small for its strip.
bool LoadDeck(const QString& folder, Deck& deck, QString& error);

class TableWidget : public QWidget {
    Q_OBJECT
  public:
    TableWidget(const Deck& deck, bool playMoney, QWidget* parent = nullptr);

    // Shows the state and returns once it is painted.
    void Show(const TableState& state);

  signals:
    // The window has been painted for the first time.
    void firstPainted();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void PaintTable(QPainter& painter);
    void PaintSeat(QPainter& painter, int seat);
    void PaintCards(QPainter& painter);

    const Deck& deck_;
    bool playMoney_;
    bool painted_ = false;
    TableState state_;
};

} // namespace quorvel::demo
