/*
 * Makes a plain-text label act as a link: a left press arms pressed_, and a left release disarms
 * it.
 */
#include "link_label.h"

#include <QMouseEvent>

namespace quorvel {

TLinkLabel::TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
}

void TLinkLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
    event->accept();
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Releasing outside the label's own rectangle cancels the click, so dragging off it runs
    // nothing.
    const bool click = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click && OnClick) OnClick();
}

} // namespace quorvel
