/*
 * Implements the label as a window of its own registered class. The constructor registers the
 * class once and creates the window with this object as its creation parameter, and Dispatch
 * handles the window's messages. Painting fills white and draws the text with DrawTextW in the
 * label's font and colour, and FitTo measures the text to size the window. With OnClick set, the
 * window shows a hand cursor, captures the mouse on a left press and runs OnClick only when the
 * release lands inside it.
 */
#include "label.h"

#include <windowsx.h>

namespace quorvel {

namespace {

void RegisterLabelClass(HINSTANCE instance, WNDPROC windowProc) {
    // The static's initialiser runs once per process, so only the first label registers the class
    // and later arguments are ignored.
    static const bool registered = [instance, windowProc] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = TLabel::kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

} // namespace

TLabel::TLabel(HWND parent, std::wstring_view text, TextAlignment alignment, COLORREF color,
               bool wordWrap)
    : alignment_(alignment), color_(color), wordWrap_(wordWrap) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterLabelClass(instance, &ObjectWindowProc<TLabel>);
    // A wstring_view need not end in a zero, so the text is copied before it is passed to the API.
    const std::wstring caption(text);
    // Its white ground never covers a sibling stacked above it (the grid's
    // top edge runs through the hand's label).
    CreateWindowExW(0, kClassName, caption.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                    0, 0, parent, nullptr, instance, this);
}

TLabel::~TLabel() {
    if (hwnd_) DestroyWindow(hwnd_);
}

std::wstring TLabel::Text() const {
    // One extra slot for the terminator; GetWindowTextW returns the count without it, and the
    // resize keeps exactly that.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(hwnd_, text.data(), static_cast<int>(text.size()))));
    return text;
}

void TLabel::SetText(std::wstring_view text) {
    // Unchanged text skips SetWindowTextW and with it the repaint.
    if (Text() == text) return;
    const std::wstring caption(text);
    SetWindowTextW(hwnd_, caption.c_str());
}

void TLabel::SetFont(HFONT font) {
    font_ = font;
    // The erase asked for here does nothing, as WM_ERASEBKGND returns at once; Paint fills the
    // white itself.
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void TLabel::SetBounds(int left, int top, int width, int height) {
    SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TLabel::FitTo(int left, int top) {
    const std::wstring text = Text();
    const HDC dc = GetDC(hwnd_);
    const HGDIOBJ old = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    // The width is the text's extent and the height the font's full cell height, so the label fits
    // a single line.
    SetBounds(left, top, extent.cx, metrics.tmHeight);
}

void TLabel::Paint(HDC dc) const {
    RECT rect{};
    GetClientRect(hwnd_, &rect);
    // The forms are white; a label has no colour of its own behind its text.
    const HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    FillRect(dc, &rect, white);
    const std::wstring text = Text();
    const HGDIOBJ old = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color_);
    UINT format = DT_NOPREFIX | DT_TOP;
    // DT_NOPREFIX draws & as itself instead of underlining the next character.
    format |= wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE;
    format |= alignment_ == TextAlignment::Center ? DT_CENTER : DT_LEFT;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
    SelectObject(dc, old);
}

LRESULT TLabel::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(hwnd_, &ps);
        Paint(dc);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        Paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        // Nothing is erased: Paint fills the whole client area, so erasing first would only
        // flicker.
        return 1;
    case WM_SETTEXT: {
        // The default handling stores the text; FALSE skips the erase, since Paint covers the
        // whole area.
        const LRESULT result = DefWindowProcW(hwnd_, message, wParam, lParam);
        InvalidateRect(hwnd_, nullptr, FALSE);
        return result;
    }
    case WM_SETCURSOR:
        // Only links get the hand, and only over their client area; anything else gets the class
        // cursor, the arrow.
        if (OnClick && LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
        if (OnClick) {
            pressed_ = true;
            // Capture keeps the release coming to this window after the pointer leaves it, so a
            // release outside cancels the click instead of being lost.
            SetCapture(hwnd_);
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!OnClick) return 0;
        RECT rect{};
        GetClientRect(hwnd_, &rect);
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Coordinates are client pixels; a click needs this window's own press and a release
        // inside the client rectangle.
        const bool click = pressed_ && PtInRect(&rect, at);
        pressed_ = false;
        if (GetCapture() == hwnd_) ReleaseCapture();
        // The handler may run a modal dialog: nothing of the press is left over.
        if (click) OnClick();
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Losing the capture to another window cancels the pending press.
        pressed_ = false;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

} // namespace quorvel
