// The table window on Qt: felt, seats, button and pot drawn with QPainter as
// table_layout.h lays them out, and the card bitmaps of the client folder
// placed pixel for pixel where Quorvel captures them.
#pragma once

#include <QImage>
#include <QWidget>

#include <array>

#include "dealer.h"
#include "deck_files.h"
#include "table/client_profile.h"

namespace quorvel::demo {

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

    // The deck's pictures as Qt draws them.
    struct Images {
        std::array<QImage, 52> faces;
        std::array<QImage, 26> alternative;
        QImage back;
        bool fourColour = false;
        const QImage& Face(const Card& card) const;
    };

    Images deck_;
    const ClientProfile& client_;
    bool playMoney_;
    bool painted_ = false;
    TableState state_;
};

} // namespace quorvel::demo
