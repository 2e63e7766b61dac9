// Shared helpers of the Windows window tests: pictures painted into memory,
// clicks and keys sent to controls, and the screen compared with the model.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "about_box.h"
#include "desktop.h"
#include "main_form.h"
#include "platform/win32_utf16.h"
#include "windows_api.h"

// Rectangles compare and print in the assertions (found by argument lookup).
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
    return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace quorvel::test {

// A top-down 32-bit picture with a device context to paint into.
class Canvas {
  public:
    Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255))
        : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<const std::uint32_t*>(bits);
        old_ = SelectObject(dc_, bitmap_);
        const RECT all{0, 0, width, height};
        SetBkColor(dc_, fill);
        ExtTextOutW(dc_, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return dc_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    COLORREF Pixel(int x, int y) const {
        GdiFlush();
        const std::uint32_t p = bits_[static_cast<std::size_t>(y) * width_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Bounding box (right and bottom exclusive) of the pixels in area that
    // differ from background.
    std::optional<RECT> InkBox(const RECT& area, COLORREF background) const {
        std::optional<RECT> box;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                if (Pixel(x, y) == background) continue;
                if (!box) box = RECT{x, y, x + 1, y + 1};
                box->left = std::min<LONG>(box->left, x);
                box->top = std::min<LONG>(box->top, y);
                box->right = std::max<LONG>(box->right, x + 1);
                box->bottom = std::max<LONG>(box->bottom, y + 1);
            }
        }
        return box;
    }

  private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    const std::uint32_t* bits_ = nullptr;
};

// A window's client area as the screen holds it, nothing redrawn first.
inline std::unique_ptr<Canvas> CaptureAsItIs(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    auto canvas = std::make_unique<Canvas>(client.right, client.bottom, RGB(1, 2, 3));
    const HDC dc = GetDC(window);
    BitBlt(canvas->Dc(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    return canvas;
}

// What a window shows on screen once it and its children are drawn afresh.
inline std::unique_ptr<Canvas> Capture(HWND window) {
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return CaptureAsItIs(window);
}

// The brightest channel of the darkest pixel in area: 0 where something is pure black.
inline int DarkestPixelLevel(const Canvas& canvas, const RECT& area) {
    int darkest = 255;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const COLORREF p = canvas.Pixel(x, y);
            darkest = std::min<int>(darkest, std::max({GetRValue(p), GetGValue(p), GetBValue(p)}));
        }
    return darkest;
}

// A child's rectangle in its parent's client pixels.
inline RECT ChildRect(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

inline LOGFONTW FontOf(HFONT font) {
    LOGFONTW info{};
    GetObjectW(font, sizeof info, &info);
    return info;
}

// The face the font really draws with.
inline std::wstring DrawnFace(HFONT font) {
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, old);
    DeleteDC(dc);
    return face;
}

inline SIZE TextSize(HFONT font, const std::wstring& text) {
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    DeleteDC(dc);
    return SIZE{size.cx, metrics.tmHeight};
}

// A left click at a client position, as the mouse sends it.
inline void Click(HWND window, POINT at) {
    const LPARAM where = MAKELPARAM(at.x, at.y);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    SendMessageW(window, WM_LBUTTONUP, 0, where);
}

inline POINT Centre(const RECT& rect) {
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Fills table cards 1.. from "Ah Kd 7c"; the rest become unread.
inline void SetCards(MainCore& core, const std::string& cards) {
    for (auto& card : core.TableCards) card = TKarta{};
    std::istringstream in(cards);
    std::string text;
    int k = 1;
    while (in >> text) {
        const auto parsed = ParseCard(text);
        ASSERT_TRUE(parsed) << text;
        core.TableCards[k].SetRank(parsed->rank);
        core.TableCards[k].SetSuit(parsed->suit);
        ++k;
    }
}

inline std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Every visible text on screen equals the model's.
inline void ExpectScreenShowsModel(const TMainForm& form, const char* after) {
    SCOPED_TRACE(after);
    const WindowModel& view = form.Core().View;
    EXPECT_EQ(Narrow(WindowText(form.Handle())), view.Caption);
    EXPECT_EQ(Narrow(WindowText(form.lblHand->Handle())), view.lblHand);
    EXPECT_EQ(Narrow(WindowText(form.lblInfo->Handle())), view.lblInfo);
    EXPECT_EQ(Narrow(WindowText(form.lblEquity->Handle())), view.lblEquity);
    EXPECT_EQ(WindowText(form.OpponentsEdit()), std::to_wstring(form.Core().Opponents));
    for (int col = 0; col < kGridCols; ++col)
        for (int row = 0; row < kGridRows; ++row)
            EXPECT_EQ(Narrow(form.sg->Cells(col, row)), view.Cells(col, row))
                << "cell " << col << "," << row;
}

// "Equity vs N: 54.3%": the figure of a hand against n opponents.
inline bool IsEquityFigure(const std::wstring& text, int n) {
    static const std::wregex figure(L"Equity vs ([1-9]): (100|[1-9]?[0-9])[.,][0-9]%");
    std::wsmatch match;
    return std::regex_match(text, match, figure) && match[1] == std::to_wstring(n);
}

// Records the addresses handed to the shell instead of opening them.
struct UrlRecorder {
    std::vector<std::wstring> opened;
    UrlRecorder() {
        SetUrlOpener([this](const std::wstring& url) {
            opened.push_back(url);
            return true;
        });
    }
    ~UrlRecorder() { SetUrlOpener({}); }
};

// A path of the build host: under Wine the host's root is drive Z:.
inline std::wstring HostPath(const char* path) {
    std::wstring out = Widen(path);
    if (!out.empty() && out[0] == L'/') out.insert(0, L"Z:");
    for (wchar_t& ch : out)
        if (ch == L'/') ch = L'\\';
    return out;
}

// Removes a WM_QUIT left in this thread's queue; its exit code, if there was one.
inline std::optional<int> TakeQuitMessage() {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return std::nullopt;
    return static_cast<int>(msg.wParam);
}

} // namespace quorvel::test
