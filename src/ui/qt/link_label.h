// A label that acts as a link: a left press and release over it runs OnClick.
#pragma once

#include <QLabel>
#include <functional>

namespace quorvel {

class TLinkLabel : public QLabel {
  public:
    explicit TLinkLabel(const QString& text, QWidget* parent = nullptr);

    std::function<void()> OnClick;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool pressed_ = false;
};

} // namespace quorvel
