// The results grid: a fixed 10 x 4 string grid with one heading row and one
// label column, drawn like the classic Windows grid. It cannot be edited,
// scrolled or range-selected; its owner draws the cell texts over the default
// drawing and hears clicks on the body.
#pragma once

#include "windows_api.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

class TResultsGrid {
  public:
    static constexpr const wchar_t* kClassName = L"QuorvelResultsGrid";
    static constexpr int ColCount = 10;
    static constexpr int RowCount = 4;
    static constexpr int FixedCols = 1;
    static constexpr int FixedRows = 1;
    static constexpr int DefaultColWidth = 65;
    static constexpr int DefaultRowHeight = 17;
    static constexpr int GridLineWidth = 1;
    // The sunken edge around the cells.
    static constexpr int BorderWidth = 2;
    // Classic grid line colours: black between headings, silver in the body.
    static constexpr COLORREF kFixedLineColor = RGB(0, 0, 0);
    static constexpr COLORREF kBodyLineColor = RGB(192, 192, 192);

    // Draws one cell over its default drawing; runs for every painted cell.
    using DrawCellHandler = std::function<void(HDC dc, int col, int row, const RECT& rect)>;
    DrawCellHandler OnDrawCell;
    // A body cell was clicked, or the keyboard moved the current cell to another body cell.
    std::function<void()> OnClick;

    explicit TResultsGrid(HWND parent);
    ~TResultsGrid();
    TResultsGrid(const TResultsGrid&) = delete;
    TResultsGrid& operator=(const TResultsGrid&) = delete;

    HWND Handle() const { return hwnd_; }

    const std::wstring& Cells(int col, int row) const { return cells_[col][row]; }
    // Redraws the cell only when its text changes.
    void SetCell(int col, int row, std::wstring_view text);

    // The font stays the caller's.
    void SetFont(HFONT font);
    HFONT Font() const { return font_; }
    // Column and row sizes follow the DPI; lines and the edge stay as thin.
    void SetDpi(int dpi);
    int Dpi() const { return dpi_; }

    // The cell's rectangle in client pixels (right and bottom exclusive); the
    // grid line lies just right of and below it.
    RECT CellRect(int col, int row) const;
    // The cell under a client position, if any.
    std::optional<POINT> CellAt(POINT at) const;
    static bool IsBodyCell(int col, int row);
    // Background of a cell: button face for headings and labels, window colour for the body.
    static COLORREF CellColor(int col, int row);

    // The current cell (column, row); never drawn, moved by clicks and keys.
    int Col() const { return col_; }
    int Row() const { return row_; }
    void SetCurrentCell(int col, int row);

    // Draws the whole grid as WM_PAINT shows it into any device context, the
    // client area's top-left at (0, 0).
    void Paint(HDC dc) const;

    // Fills rect with fill and draws text clipped to it, reference point (x, y)
    // under the text alignment align (TA_LEFT, TA_CENTER, TA_RIGHT); the
    // alignment is back to 0 afterwards.
    static void TextRect(HDC dc, const RECT& rect, int x, int y, std::wstring_view text, UINT align,
                         COLORREF fill, COLORREF ink);

  private:
    template <typename T> friend LRESULT CALLBACK ObjectWindowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void DrawCellDefault(HDC dc, int col, int row, const RECT& rect) const;
    void DrawLines(HDC dc) const;
    void KeyDown(WPARAM key);
    void Invalidate(int col, int row);

    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;
    int dpi_ = 96;
    std::array<std::array<std::wstring, RowCount>, ColCount> cells_;
    int col_ = FixedCols;
    int row_ = FixedRows;
    // A left press landed on a body cell and its release is still to come.
    bool bodyPressed_ = false;
};

} // namespace quorvel
