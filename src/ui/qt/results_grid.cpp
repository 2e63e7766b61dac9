/*
 * Draws a fixed table of text cells with heading rows and columns, and reports clicks and key
 * moves on its body. Every cell position comes from one pitch, cell size plus line width, so
 * CellRect and CellAt agree. paintEvent fills the background and draws the lines. It then draws
 * each cell's default text with the owner's OnDrawCell on top, adds raised edges to heading cells,
 * and finishes with the sunken border. A current cell, kept inside the body, moves by mouse press
 * or arrow keys. OnClick runs on a body click or a key move that changes the cell.
 */
#include "results_grid.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace quorvel {

namespace {
// The distance between the starts of adjacent cells. With a column width of 64 and a line width of
// 1, it would be 65.
constexpr int kPitchX = TResultsGrid::DefaultColWidth + TResultsGrid::GridLineWidth;
constexpr int kPitchY = TResultsGrid::DefaultRowHeight + TResultsGrid::GridLineWidth;
// Classic grid line colours: black between headings, silver in the body.
const QColor kFixedLineColor(0, 0, 0);
const QColor kBodyLineColor(192, 192, 192);
} // namespace

TResultsGrid::TResultsGrid(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt skips erasing the background before painting; paintEvent fills rect() first so every
    // pixel is still drawn.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// col and row must lie within the grid's columns and rows. Equal text returns early, so identical
// updates cause no repaint.
void TResultsGrid::SetCell(int col, int row, const QString& text) {
    QString& cell = cells_[col][row];
    if (cell == text) return;
    cell = text;
    update(CellRect(col, row));
}

// Cells start after the border and step by the pitch. The lines to a cell's right and below it lie
// outside the returned rectangle.
QRect TResultsGrid::CellRect(int col, int row) const {
    return QRect(BorderWidth + col * kPitchX, BorderWidth + row * kPitchY, DefaultColWidth,
                 DefaultRowHeight);
}

// A point on a grid line or on the border belongs to no cell and gives nullopt.
std::optional<QPoint> TResultsGrid::CellAt(QPoint pos) const {
    for (int col = 0; col < ColCount; ++col)
        for (int row = 0; row < RowCount; ++row)
            if (CellRect(col, row).contains(pos)) return QPoint(col, row);
    return std::nullopt;
}

bool TResultsGrid::IsBodyCell(int col, int row) const {
    return col >= FixedCols && col < ColCount && row >= FixedRows && row < RowCount;
}

QColor TResultsGrid::CellColor(int col, int row) const {
    return palette().color(IsBodyCell(col, row) ? QPalette::Base : QPalette::Button);
}

// Stores the cell without clamping or repainting; keyPressEvent clamps before calling it.
void TResultsGrid::SetCurrentCell(int col, int row) {
    col_ = col;
    row_ = row;
}

// Clips to the cell so long text cannot spill into its neighbours. x is the text's left edge,
// right end or middle according to align, and y is its top, converted to a baseline with the
// ascent. For example, Right with x 100 and a text 30 pixels wide starts at 70.
void TResultsGrid::TextRect(QPainter& painter, const QRect& rect, int x, int y, const QString& text,
                            TextAlign align, const QColor& fill, const QColor& ink) {
    painter.save();
    painter.setClipRect(rect);
    painter.fillRect(rect, fill);
    const QFontMetrics metrics(painter.font());
    const int width = metrics.horizontalAdvance(text);
    int left = x;
    if (align == TextAlign::Right) left = x - width;
    if (align == TextAlign::Center) left = x - width / 2;
    painter.setPen(ink);
    painter.drawText(QPoint(left, y + metrics.ascent()), text);
    painter.restore();
}

void TResultsGrid::DrawCellDefault(QPainter& painter, int col, int row, const QRect& rect) {
    const QColor ink =
        palette().color(IsBodyCell(col, row) ? QPalette::Text : QPalette::ButtonText);
    TextRect(painter, rect, rect.x() + 2, rect.y() + 2, Cells(col, row), TextAlign::Left,
             CellColor(col, row), ink);
}

void TResultsGrid::DrawLines(QPainter& painter) {
    // Each cell owns the line to its right and the line below it.
    for (int col = 0; col < ColCount; ++col) {
        for (int row = 0; row < RowCount; ++row) {
            const QRect r = CellRect(col, row);
            const bool fixed = !IsBodyCell(col, row);
            const QColor& color = fixed ? kFixedLineColor : kBodyLineColor;
            // The vertical line is a full pitch tall, so it also covers the crossing with the line
            // below.
            painter.fillRect(QRect(r.x() + r.width(), r.y(), GridLineWidth, kPitchY), color);
            painter.fillRect(QRect(r.x(), r.y() + r.height(), kPitchX, GridLineWidth), color);
        }
    }
}

void TResultsGrid::DrawBorder(QPainter& painter) {
    const int w = width(), h = height();
    const QPalette& pal = palette();
    // Sunken edge: shadow over highlight outside, dark over light inside.
    painter.fillRect(0, 0, w, 1, pal.color(QPalette::Dark));
    painter.fillRect(0, 0, 1, h, pal.color(QPalette::Dark));
    painter.fillRect(0, h - 1, w, 1, pal.color(QPalette::Light));
    painter.fillRect(w - 1, 0, 1, h, pal.color(QPalette::Light));
    painter.fillRect(1, 1, w - 2, 1, pal.color(QPalette::Shadow));
    painter.fillRect(1, 1, 1, h - 2, pal.color(QPalette::Shadow));
    painter.fillRect(1, h - 2, w - 2, 1, pal.color(QPalette::Button));
    painter.fillRect(w - 2, 1, 1, h - 2, pal.color(QPalette::Button));
}

void TResultsGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.fillRect(rect(), palette().color(QPalette::Base));
    DrawLines(painter);
    const QPalette& pal = palette();
    for (int row = 0; row < RowCount; ++row) {
        for (int col = 0; col < ColCount; ++col) {
            const QRect r = CellRect(col, row);
            DrawCellDefault(painter, col, row, r);
            // The owner's hook draws after the default text and can cover it, because TextRect
            // fills the cell first.
            if (OnDrawCell) OnDrawCell(painter, col, row, r);
            if (!IsBodyCell(col, row)) {
                // Raised inner edge of a heading cell, drawn after its text.
                const int right = r.x() + r.width(), bottom = r.y() + r.height();
                painter.fillRect(r.x(), r.y(), r.width(), 1, pal.color(QPalette::Light));
                painter.fillRect(r.x(), r.y(), 1, r.height(), pal.color(QPalette::Light));
                painter.fillRect(r.x(), bottom - 1, r.width(), 1, pal.color(QPalette::Dark));
                painter.fillRect(right - 1, r.y(), 1, r.height(), pal.color(QPalette::Dark));
            }
        }
    }
    // The border comes last so no cell or line paints over it.
    DrawBorder(painter);
}

// Only a press on a body cell arms the click and moves the current cell. Presses on headings,
// lines or the border do neither.
void TResultsGrid::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    const auto cell = CellAt(event->position().toPoint());
    bodyPressed_ = cell && IsBodyCell(cell->x(), cell->y());
    if (bodyPressed_) SetCurrentCell(cell->x(), cell->y());
}

// A click needs both the press and the release on body cells, though not necessarily the same
// cell.
void TResultsGrid::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const bool wasPressed = bodyPressed_;
    bodyPressed_ = false;
    const auto cell = CellAt(event->position().toPoint());
    if (wasPressed && cell && IsBodyCell(cell->x(), cell->y()) && OnClick) OnClick();
}

void TResultsGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // The first click of the pair has already been reported; the second is not.
    event->accept();
    // Clearing bodyPressed_ keeps the release that follows a double click from reporting a click.
    bodyPressed_ = false;
    if (event->button() == Qt::LeftButton) setFocus(Qt::MouseFocusReason);
}

// Moves from the current cell and clamps into the body. OnClick runs only when the cell actually
// changes, so Left on the first body column does nothing. Unhandled keys go to QWidget.
void TResultsGrid::keyPressEvent(QKeyEvent* event) {
    int col = col_, row = row_;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left:
        --col;
        break;
    case Qt::Key_Right:
        ++col;
        break;
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    // PageUp and PageDown jump to the first and last body rows. Home and End jump to the first and
    // last body columns, and with Ctrl also to the first or last body row.
    case Qt::Key_PageUp:
        row = FixedRows;
        break;
    case Qt::Key_PageDown:
        row = RowCount - 1;
        break;
    case Qt::Key_Home:
        col = FixedCols;
        if (ctrl) row = FixedRows;
        break;
    case Qt::Key_End:
        col = ColCount - 1;
        if (ctrl) row = RowCount - 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // The current cell never leaves the body.
    col = std::clamp(col, FixedCols, ColCount - 1);
    row = std::clamp(row, FixedRows, RowCount - 1);
    if (col == col_ && row == row_) return;
    SetCurrentCell(col, row);
    if (OnClick) OnClick();
}

} // namespace quorvel
