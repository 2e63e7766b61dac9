/*
 * A self-drawn child window that shows a fixed grid of text cells, with heading columns and rows
 * around a body. Each cell's text is kept in cells_, and SetCell repaints only a cell whose text
 * changed. A paint goes off screen through Paint in a fixed order: the background, the grid lines,
 * each cell's default text, the owner's OnDrawCell overlay, then the edges. The current cell stays
 * in the body. A mouse press and release over body cells, or an arrow or paging key that moves the
 * current cell, reports through OnClick. All geometry comes from CellRect, scaled by dpi_.
 */
#include "results_grid.h"

#include <windowsx.h>

#include <algorithm>

#include "desktop.h"

namespace quorvel {

namespace {

void RegisterGridClass(HINSTANCE instance, WNDPROC windowProc) {
    // The static local registers the class once per process; arguments from later calls are
    // ignored.
    static const bool registered = [instance, windowProc] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        // Double clicks arrive as such, so the second click of a pair is not a click.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = TResultsGrid::kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

// An opaque ExtTextOutW with no text fills the rectangle with the background colour, and that
// colour stays set in the dc afterwards.
void FillSolid(HDC dc, int left, int top, int width, int height, COLORREF color) {
    const RECT rect{left, top, left + width, top + height};
    SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

} // namespace

TResultsGrid::TResultsGrid(HWND parent) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterGridClass(instance, &ObjectWindowProc<TResultsGrid>);
    // this goes as the creation parameter that ObjectWindowProc<TResultsGrid> receives.
    CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0, parent,
                    nullptr, instance, this);
}

TResultsGrid::~TResultsGrid() {
    if (hwnd_) DestroyWindow(hwnd_);
}

// col and row index cells_ without a check, so callers keep them within ColCount and RowCount.
// Setting text that is already there does nothing and causes no repaint.
void TResultsGrid::SetCell(int col, int row, std::wstring_view text) {
    std::wstring& cell = cells_[col][row];
    if (cell == text) return;
    cell = text;
    Invalidate(col, row);
}

void TResultsGrid::SetFont(HFONT font) {
    font_ = font;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void TResultsGrid::SetDpi(int dpi) {
    dpi_ = dpi;
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// Cells are laid out in a uniform pitch of one scaled cell plus one grid line after the border.
// For example, column 2 starts at BorderWidth + 2 * (width + GridLineWidth).
RECT TResultsGrid::CellRect(int col, int row) const {
    const int width = Scale(DefaultColWidth, dpi_), height = Scale(DefaultRowHeight, dpi_);
    const int left = BorderWidth + col * (width + GridLineWidth);
    const int top = BorderWidth + row * (height + GridLineWidth);
    return RECT{left, top, left + width, top + height};
}

// This is a linear search over every cell. A point on a grid line or the border returns nullopt,
// and PtInRect leaves out the right and bottom edges.
std::optional<POINT> TResultsGrid::CellAt(POINT at) const {
    for (int col = 0; col < ColCount; ++col) {
        for (int row = 0; row < RowCount; ++row) {
            const RECT rect = CellRect(col, row);
            if (PtInRect(&rect, at)) return POINT{col, row};
        }
    }
    return std::nullopt;
}

bool TResultsGrid::IsBodyCell(int col, int row) {
    return col >= FixedCols && col < ColCount && row >= FixedRows && row < RowCount;
}

COLORREF TResultsGrid::CellColor(int col, int row) {
    return GetSysColor(IsBodyCell(col, row) ? COLOR_WINDOW : COLOR_BTNFACE);
}

void TResultsGrid::SetCurrentCell(int col, int row) {
    col_ = col;
    row_ = row;
}

// ETO_OPAQUE fills the whole rect with fill, and ETO_CLIPPED keeps the text inside it. The
// alignment is reset afterwards so later drawing on the dc starts from top-left again.
void TResultsGrid::TextRect(HDC dc, const RECT& rect, int x, int y, std::wstring_view text,
                            UINT align, COLORREF fill, COLORREF ink) {
    SetBkColor(dc, fill);
    SetTextColor(dc, ink);
    SetTextAlign(dc, align);
    ExtTextOutW(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &rect, text.data(),
                static_cast<UINT>(text.size()), nullptr);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
}

void TResultsGrid::DrawCellDefault(HDC dc, int col, int row, const RECT& rect) const {
    const COLORREF ink = GetSysColor(IsBodyCell(col, row) ? COLOR_WINDOWTEXT : COLOR_BTNTEXT);
    // The default text is left aligned, inset 2 scaled pixels from the cell's top-left corner.
    TextRect(dc, rect, rect.left + Scale(2, dpi_), rect.top + Scale(2, dpi_), Cells(col, row),
             TA_LEFT, CellColor(col, row), ink);
}

void TResultsGrid::DrawLines(HDC dc) const {
    // Each cell owns the line to its right and the line below it.
    for (int col = 0; col < ColCount; ++col) {
        for (int row = 0; row < RowCount; ++row) {
            const RECT r = CellRect(col, row);
            const COLORREF color = IsBodyCell(col, row) ? kBodyLineColor : kFixedLineColor;
            const int pitchX = r.right - r.left + GridLineWidth;
            const int pitchY = r.bottom - r.top + GridLineWidth;
            // The right line runs a full pitch down, so it also covers the corner where it meets
            // the line below.
            FillSolid(dc, r.right, r.top, GridLineWidth, pitchY, color);
            FillSolid(dc, r.left, r.bottom, pitchX, GridLineWidth, color);
        }
    }
}

void TResultsGrid::Paint(HDC dc) const {
    RECT client{};
    GetClientRect(hwnd_, &client);
    // SaveDC and RestoreDC undo the font, background mode and colours that the drawing below
    // changes.
    const int saved = SaveDC(dc);
    if (font_) SelectObject(dc, font_);
    SetBkMode(dc, OPAQUE);
    FillSolid(dc, 0, 0, client.right, client.bottom, GetSysColor(COLOR_WINDOW));
    DrawLines(dc);
    for (int row = 0; row < RowCount; ++row) {
        for (int col = 0; col < ColCount; ++col) {
            RECT r = CellRect(col, row);
            DrawCellDefault(dc, col, row, r);
            // The overlay draws in the same rect after the default text, so it can replace that
            // text.
            if (OnDrawCell) OnDrawCell(dc, col, row, r);
            // Raised inner edge of a heading cell, drawn after its text.
            if (!IsBodyCell(col, row)) DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
        }
    }
    DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT);
    RestoreDC(dc, saved);
}

void TResultsGrid::Invalidate(int col, int row) {
    if (!hwnd_) return;
    const RECT rect = CellRect(col, row);
    InvalidateRect(hwnd_, &rect, FALSE);
}

LRESULT TResultsGrid::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(hwnd_, &ps);
        // Drawn off screen first: the default texts never flash before their overlay.
        RECT client{};
        GetClientRect(hwnd_, &client);
        const HDC buffer = CreateCompatibleDC(dc);
        // The bitmap is made compatible with the window dc, not the memory dc, so the buffer keeps
        // the screen's colour depth.
        const HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
        const HGDIOBJ old = SelectObject(buffer, bitmap);
        Paint(buffer);
        BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
        SelectObject(buffer, old);
        DeleteObject(bitmap);
        DeleteDC(buffer);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        // This paints straight into the caller's dc, without the buffer.
        Paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        // Skipping the erase is fine because Paint fills the whole client area itself.
        return 1;
    case WM_GETDLGCODE:
        // This asks for arrow keys, so they reach WM_KEYDOWN instead of being used for dialog
        // navigation.
        return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd_);
        // Capture makes sure the release arrives even outside the grid. A press on a body cell
        // becomes the current cell right away.
        SetCapture(hwnd_);
        const auto cell = CellAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        bodyPressed_ = cell && IsBodyCell(cell->x, cell->y);
        if (bodyPressed_) SetCurrentCell(cell->x, cell->y);
        return 0;
    }
    case WM_LBUTTONUP: {
        const bool wasPressed = bodyPressed_;
        bodyPressed_ = false;
        if (GetCapture() == hwnd_) ReleaseCapture();
        const auto cell = CellAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // The click is reported only if both the press and the release were over body cells; they
        // need not be the same cell.
        if (wasPressed && cell && IsBodyCell(cell->x, cell->y) && OnClick) OnClick();
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        // The first click of the pair has already been reported; the second is not.
        bodyPressed_ = false;
        SetFocus(hwnd_);
        return 0;
    case WM_CAPTURECHANGED:
        // Losing capture cancels a pending click.
        bodyPressed_ = false;
        return 0;
    case WM_KEYDOWN:
        KeyDown(wParam);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void TResultsGrid::KeyDown(WPARAM key) {
    int col = col_, row = row_;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (key) {
    case VK_LEFT:
        --col;
        break;
    case VK_RIGHT:
        ++col;
        break;
    case VK_UP:
        --row;
        break;
    case VK_DOWN:
        ++row;
        break;
    case VK_PRIOR:
        // Page Up and Page Down jump to the first and last body rows. With Ctrl held, Home and End
        // also jump to the body's corner cells.
        row = FixedRows;
        break;
    case VK_NEXT:
        row = RowCount - 1;
        break;
    case VK_HOME:
        col = FixedCols;
        if (ctrl) row = FixedRows;
        break;
    case VK_END:
        col = ColCount - 1;
        if (ctrl) row = RowCount - 1;
        break;
    default:
        return;
    }
    // The current cell never leaves the body.
    col = std::clamp(col, FixedCols, ColCount - 1);
    row = std::clamp(row, FixedRows, RowCount - 1);
    if (col == col_ && row == row_) return;
    SetCurrentCell(col, row);
    // A key that moves the current cell is reported like a click. A key at the body's edge that
    // clamps back to the same cell reports nothing.
    if (OnClick) OnClick();
}

} // namespace quorvel
