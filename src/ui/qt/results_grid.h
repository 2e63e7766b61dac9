// The results grid: a fixed 10 x 4 string grid with one heading row and one
// label column, drawn like the classic Windows grid it replaces. It cannot be
// edited, scrolled or range-selected; its owner draws the cell texts and hears
// clicks on the body.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

namespace quorvel {

// Reference point of a drawn text, with the values the Windows calls use.
enum class TextAlign { Left = 0, Right = 2, Center = 6 };

class TResultsGrid : public QWidget {
  public:
    static constexpr int ColCount = 10;
    static constexpr int RowCount = 4;
    static constexpr int FixedCols = 1;
    static constexpr int FixedRows = 1;
    static constexpr int DefaultColWidth = 65;
    static constexpr int DefaultRowHeight = 17;
    static constexpr int GridLineWidth = 1;
    // The sunken single border around the cells.
    static constexpr int BorderWidth = 2;

    // Draws one cell over the default drawing; runs for every painted cell.
    using DrawCellHandler = std::function<void(QPainter&, int col, int row, const QRect& rect)>;
    DrawCellHandler OnDrawCell;
    // A body cell was clicked, or the keyboard moved the current cell to another body cell.
    std::function<void()> OnClick;

    explicit TResultsGrid(QWidget* parent = nullptr);

    const QString& Cells(int col, int row) const { return cells_[col][row]; }
    void SetCell(int col, int row, const QString& text);

    // The cell's rectangle in widget pixels: DefaultColWidth x DefaultRowHeight,
    // the grid line lying just right of and below it.
    QRect CellRect(int col, int row) const;
    // The cell under a widget position, if any.
    std::optional<QPoint> CellAt(QPoint pos) const;
    bool IsBodyCell(int col, int row) const;
    // Background of a cell: button face for headings and labels, window colour for the body.
    QColor CellColor(int col, int row) const;

    // The current cell (column, row); never drawn, moved by clicks and keys.
    int Col() const { return col_; }
    int Row() const { return row_; }
    void SetCurrentCell(int col, int row);

    // Fills rect with fill and draws text clipped to it, like a device context
    // with the given alignment: x is the left end, the middle or the right end
    // (exclusive) of the text, y the top of its character cell.
    static void TextRect(QPainter& painter, const QRect& rect, int x, int y, const QString& text,
                         TextAlign align, const QColor& fill, const QColor& ink);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void DrawCellDefault(QPainter& painter, int col, int row, const QRect& rect);
    void DrawLines(QPainter& painter);
    void DrawBorder(QPainter& painter);

    std::array<std::array<QString, RowCount>, ColCount> cells_;
    int col_ = FixedCols;
    int row_ = FixedRows;
    // A left press landed on a body cell and its release is still to come.
    bool bodyPressed_ = false;
};

} // namespace quorvel
