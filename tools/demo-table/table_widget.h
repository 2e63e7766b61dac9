// The table window: felt, seats, button and pot drawn with QPainter, and the
// card bitmaps of the client folder placed pixel for pixel where Quorvel
// captures them.
#pragma once

#include <QImage>
#include <QWidget>

#include <array>

#include "dealer.h"
#include "table/client_profile.h"

namespace quorvel::demo {

inline constexpr int kTableWidth = 800;
inline constexpr int kTableHeight = 460;

// The client whose table is shown: where its cards lie and how large the
// strip Quorvel reads of each is.
using quorvel::ClientProfile;

struct Deck {
    std::array<QImage, 52> faces;       // by suit * 13 + rank - 1
    std::array<QImage, 26> alternative; // clubs then diamonds, four-colour
    QImage back;
    bool fourColour = false;

    const QImage& Face(const Card& card) const;
};

// Reads the 78 card files and back.bmp from folder (ending in "/"). A missing
// or unsuitable back is replaced by one of our own. False, with the reason in
// error, when a card file is missing, unreadable or too small for the
// client's strip.
bool LoadDeck(const QString& folder, const ClientProfile& client, Deck& deck, QString& error);

class TableWidget : public QWidget {
    Q_OBJECT
  public:
    TableWidget(const Deck& deck, const ClientProfile& client, bool playMoney,
                QWidget* parent = nullptr);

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
    const ClientProfile& client_;
    bool playMoney_;
    bool painted_ = false;
    TableState state_;
};

} // namespace quorvel::demo
