#include "win32_table_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <utility>

#include "platform/win32_utf16.h"
#include "table_layout.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace quorvel::demo {

namespace {

constexpr wchar_t kClassName[] = L"QuorvelDemoTable";
constexpr UINT_PTR kStepTimer = 1;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

constexpr std::uint32_t Rgb(Colour c) {
    return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

// The back buffer's pixels, and shapes shaded into them the way Qt's raster
// engine shades them: the share of each pixel a shape covers, in 256ths,
// blended over what is there with Qt's rounding. GDI has neither
// antialiasing nor radial gradients.
class Pixels {
  public:
    Pixels(std::uint32_t* bits, int width, int height)
        : bits_(bits), width_(width), height_(height) {}

    void Fill(std::uint32_t rgb) { std::fill(bits_, bits_ + width_ * height_, rgb); }

    // Shades the pixels whose centres lie within lo..hi of a shape's outline,
    // distance(x, y) giving the signed distance from the outline (negative
    // inside) and colour(x, y) the colour there. A fill is -inf..0, a line of
    // width w is -w/2..w/2.
    template <class Distance, class ColourAt>
    void Shade(int left, int top, int right, int bottom, Distance distance, double lo, double hi,
               ColourAt colour) {
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, width_);
        bottom = std::min(bottom, height_);
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const double d = distance(x + 0.5, y + 0.5);
                const double covered = std::min(d + 0.5, hi) - std::max(d - 0.5, lo);
                if (covered <= 0) continue;
                const int coverage = std::min(255, static_cast<int>(covered * 256 + 1e-9));
                Blend(bits_[y * width_ + x], colour(x, y), coverage);
            }
        }
    }

  private:
    // x * a / 255, rounded as Qt's BYTE_MUL rounds it.
    static std::uint32_t Mul(std::uint32_t x, std::uint32_t a) {
        const std::uint32_t t = x * a;
        return (t + (t >> 8) + 0x80) >> 8;
    }

    static void Blend(std::uint32_t& dst, std::uint32_t src, int coverage) {
        if (coverage >= 255) {
            dst = src;
            return;
        }
        const auto a = static_cast<std::uint32_t>(coverage);
        const std::uint32_t keep = 255 - Mul(255, a);
        std::uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const std::uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
            out |= std::min<std::uint32_t>(255, Mul(s, a) + Mul(d, keep)) << shift;
        }
        dst = out;
    }

    std::uint32_t* bits_;
    int width_;
    int height_;
};

// Qt draws an ellipse as four cubic curves, which bulge out of the true
// ellipse by up to 0.027 % of its radii between the axes: about 0.1 px on the
// rail. The curve's radius on the unit circle by angle, 0 to 90 degrees.
class CurveRadius {
  public:
    CurveRadius() {
        constexpr double k = 0.5522847498307936; // Qt's kappa
        // Dense samples of the quarter curve from (1, 0) to (0, 1).
        std::vector<std::pair<double, double>> samples; // angle, radius
        for (int i = 0; i <= 4096; ++i) {
            const double t = i / 4096.0, u = 1 - t;
            const double x = u * u * u + 3 * u * u * t + 3 * u * t * t * k;
            const double y = 3 * u * u * t * k + 3 * u * t * t + t * t * t;
            samples.emplace_back(std::atan2(y, x), std::hypot(x, y));
        }
        for (int i = 0; i < kSteps; ++i) {
            const double angle = i * (kQuarter / (kSteps - 1));
            auto at = std::lower_bound(samples.begin(), samples.end(), std::make_pair(angle, 0.0));
            if (at == samples.end()) --at;
            radius_[i] = at->second;
        }
    }

    double operator()(double angle) const {
        const int i = static_cast<int>(angle / kQuarter * (kSteps - 1) + 0.5);
        return radius_[std::clamp(i, 0, kSteps - 1)];
    }

  private:
    static constexpr int kSteps = 2048;
    static constexpr double kQuarter = 1.5707963267948966;
    std::array<double, kSteps> radius_{};
};

const CurveRadius& Bulge() {
    static const CurveRadius radius;
    return radius;
}

// The signed distance from (x, y) to the outline of Qt's ellipse in the box
// (first order, close within the pixels antialiasing looks at).
double EllipseDistance(double x, double y, double left, double top, double width, double height) {
    const double a = width / 2, b = height / 2;
    double dx = x - (left + a), dy = y - (top + b);
    const double u = dx / a, v = dy / b;
    if (u == 0 && v == 0) return -std::min(a, b);
    const double r = Bulge()(std::atan2(std::abs(v), std::abs(u)));
    dx /= r;
    dy /= r;
    const double f = dx * dx / (a * a) + dy * dy / (b * b) - 1;
    const double gx = 2 * dx / (a * a), gy = 2 * dy / (b * b);
    return f / std::sqrt(gx * gx + gy * gy);
}

// The signed distance from (x, y) to a rectangle with rounded corners.
double RoundedBoxDistance(double x, double y, double left, double top, double width, double height,
                          double radius) {
    const double hx = width / 2, hy = height / 2;
    const double qx = std::abs(x - (left + hx)) - (hx - radius);
    const double qy = std::abs(y - (top + hy)) - (hy - radius);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

// The 1024 colours of a two-stop gradient as Qt tables them: 16-bit channels
// stepped in 16.16 fixed point, then rounded to 8 bits.
std::array<std::uint32_t, 1024> GradientTable(double firstStop, Colour first, Colour second) {
    constexpr int kSize = 1024;
    auto narrow = [](std::uint32_t v) { return (v + 128 - ((v + 128) >> 8)) >> 8; };
    auto pack = [&](std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        return narrow(r) << 16 | narrow(g) << 8 | narrow(b);
    };
    const std::array<std::uint32_t, 3> from = {first.r * 257u, first.g * 257u, first.b * 257u};
    const std::array<std::uint32_t, 3> to = {second.r * 257u, second.g * 257u, second.b * 257u};
    std::array<std::uint32_t, kSize> table{};
    const int firstIndex = static_cast<int>(std::floor(firstStop * (kSize - 1) + 0.5));
    const int secondIndex = kSize - 1;
    int i = 0;
    for (; i <= firstIndex; ++i) table[i] = pack(from[0], from[1], from[2]);
    if (i < secondIndex) {
        const double reciprocal = 1.0 / (secondIndex - firstIndex);
        std::array<std::uint32_t, 3> value{};
        std::array<std::uint32_t, 3> delta{};
        for (int c = 0; c < 3; ++c) {
            value[c] = (from[c] << 16) + (1u << 15);
            delta[c] = static_cast<std::uint32_t>(static_cast<int>(std::floor(
                (static_cast<double>(to[c] << 16) - (from[c] << 16)) * reciprocal + 0.5)));
        }
        for (; i < secondIndex; ++i) {
            for (int c = 0; c < 3; ++c) value[c] += delta[c];
            table[i] = pack(value[0] >> 16, value[1] >> 16, value[2] >> 16);
        }
    }
    for (; i < kSize; ++i) table[i] = pack(to[0], to[1], to[2]);
    return table;
}

// A radial gradient about the box's centre with a radius of half its width,
// read at a pixel's centre as Qt reads it.
struct RadialGradient {
    std::array<std::uint32_t, 1024> table;
    double cx, cy, radius;

    std::uint32_t operator()(int x, int y) const {
        const double t = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
        return table[std::clamp(static_cast<int>(t * 1023 + 0.5), 0, 1023)];
    }
};

} // namespace

TableWindow::TableWindow(const Deck& deck, const ClientProfile& client, bool playMoney)
    : deck_(deck), client_(client), playMoney_(playMoney) {}

TableWindow::~TableWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    if (memory_) {
        SelectObject(memory_, oldBitmap_);
        DeleteDC(memory_);
    }
    if (bitmap_) DeleteObject(bitmap_);
    for (const FontEntry& entry : fonts_) DeleteObject(entry.font);
}

bool TableWindow::Open(const std::string& title, std::string& error) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &TableWindow::Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    wc.lpszClassName = kClassName;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        error = "cannot register the window class";
        return false;
    }

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kTableWidth;
    info.bmiHeader.biHeight = -kTableHeight; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    memory_ = CreateCompatibleDC(nullptr);
    if (!bitmap_ || !memory_) {
        error = "cannot make the table's picture buffer";
        return false;
    }
    bits_ = static_cast<std::uint32_t*>(bits);
    oldBitmap_ = SelectObject(memory_, bitmap_);
    SetBkMode(memory_, TRANSPARENT);
    DrawBackground();
    Render();

    RECT frame{0, 0, kTableWidth, kTableHeight};
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    hwnd_ = CreateWindowExW(0, kClassName, Widen(title).c_str(), kStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                            nullptr, nullptr, instance, this);
    if (!hwnd_) {
        error = "cannot make the table window";
        return false;
    }
    // The frame's size depends on the monitor's DPI; the table's does not.
    KeepClientSize();
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    Present();
    return true;
}

void TableWindow::Show(const TableState& state) {
    state_ = state;
    Render();
    Present();
}

void TableWindow::StartSteps(int ms, std::function<void()> step) {
    step_ = std::move(step);
    SetTimer(hwnd_, kStepTimer, static_cast<UINT>(ms), nullptr);
}

void TableWindow::KeepClientSize() {
    RECT client{}, window{};
    GetClientRect(hwnd_, &client);
    GetWindowRect(hwnd_, &window);
    const int dw = kTableWidth - client.right, dh = kTableHeight - client.bottom;
    if (dw || dh)
        SetWindowPos(hwnd_, nullptr, 0, 0, window.right - window.left + dw,
                     window.bottom - window.top + dh, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK TableWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TableWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && self->hwnd_ == hwnd) return self->Handle(message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT TableWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(hwnd_, &paint);
        const RECT& r = paint.rcPaint;
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory_, r.left, r.top,
               SRCCOPY);
        EndPaint(hwnd_, &paint);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kStepTimer && step_) step_();
        return 0;
    case WM_DPICHANGED: {
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        KeepClientSize();
        return 0;
    }
    case WM_DESTROY:
        KillTimer(hwnd_, kStepTimer);
        hwnd_ = nullptr;
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}

HFONT TableWindow::Font(int pixels, bool bold) {
    for (const FontEntry& entry : fonts_)
        if (entry.pixels == pixels && entry.bold == bold) return entry.font;
    auto make = [&](const wchar_t* face) {
        return CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                           VARIABLE_PITCH | FF_SWISS, face);
    };
    HFONT font = make(L"Liberation Sans");
    // Arial has the same metrics, where Liberation Sans is missing.
    wchar_t face[LF_FACESIZE] = {};
    const HGDIOBJ old = SelectObject(memory_, font);
    GetTextFaceW(memory_, LF_FACESIZE, face);
    SelectObject(memory_, old);
    if (std::wcscmp(face, L"Liberation Sans") != 0) {
        DeleteObject(font);
        font = make(L"Arial");
    }
    fonts_.push_back({pixels, bold, font});
    return font;
}

void TableWindow::Label(const std::string& text, int left, int top, int width, int height,
                        HFONT font, std::uint32_t colour, int letterSpacing) {
    const std::wstring wide = Widen(text);
    const HGDIOBJ old = SelectObject(memory_, font);
    SetTextColor(memory_, RGB(colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF));
    SetTextCharacterExtra(memory_, letterSpacing);
    RECT box{left, top, left + width, top + height};
    ::DrawTextW(memory_, wide.c_str(), static_cast<int>(wide.size()), &box,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    SetTextCharacterExtra(memory_, 0);
    SelectObject(memory_, old);
}

// Room, rail, felt and logo: the same for every state, drawn once.
void TableWindow::DrawBackground() {
    Pixels pixels(bits_, kTableWidth, kTableHeight);
    pixels.Fill(Rgb(kRoom));

    const double l = kRail.left, t = kRail.top, w = kRail.width, h = kRail.height;
    const RadialGradient wood{GradientTable(kRailInnerStop, kRailInner, kRailOuter), l + w / 2,
                              t + h / 2, w / 2};
    auto rail = [&](double x, double y) { return EllipseDistance(x, y, l, t, w, h); };
    pixels.Shade(kRail.left - 2, kRail.top - 2, kRail.left + kRail.width + 2,
                 kRail.top + kRail.height + 2, rail, -1e9, 0, wood);
    pixels.Shade(kRail.left - 2, kRail.top - 2, kRail.left + kRail.width + 2,
                 kRail.top + kRail.height + 2, rail, -kRailEdgeWidth / 2, kRailEdgeWidth / 2,
                 [](int, int) { return Rgb(kRailEdge); });

    const double fl = l + kFeltInset, ft = t + kFeltInset, fw = w - 2 * kFeltInset,
                 fh = h - 2 * kFeltInset;
    const RadialGradient cloth{GradientTable(0.0, kFeltCentre, kFeltEdge), fl + fw / 2, ft + fh / 2,
                               fw / 2};
    pixels.Shade(
        static_cast<int>(fl) - 2, static_cast<int>(ft) - 2, static_cast<int>(fl + fw) + 2,
        static_cast<int>(ft + fh) + 2,
        [&](double x, double y) { return EllipseDistance(x, y, fl, ft, fw, fh); }, -1e9, 0, cloth);
    const double ll = fl + kFeltLineInset.x, lt = ft + kFeltLineInset.y,
                 lw = fw - 2 * kFeltLineInset.x, lh = fh - 2 * kFeltLineInset.y;
    pixels.Shade(
        static_cast<int>(ll) - 2, static_cast<int>(lt) - 2, static_cast<int>(ll + lw) + 2,
        static_cast<int>(lt + lh) + 2,
        [&](double x, double y) { return EllipseDistance(x, y, ll, lt, lw, lh); },
        -kFeltLineWidth / 2, kFeltLineWidth / 2, [](int, int) { return Rgb(kFeltLine); });

    Label("QUORVEL", kLogoBox.left, kLogoBox.top, kLogoBox.width, kLogoBox.height,
          Font(kLogoPixels, true), Rgb(kLogo), kLogoSpacing);
    Label(Subtitle(playMoney_), kSubtitleBox.left, kSubtitleBox.top, kSubtitleBox.width,
          kSubtitleBox.height, Font(kSubtitlePixels, false), Rgb(kLogo));
    GdiFlush();
    background_.assign(bits_, bits_ + kTableWidth * kTableHeight);
}

// The state into the back buffer, in the order the Qt table paints it.
void TableWindow::Render() {
    GdiFlush();
    std::copy(background_.begin(), background_.end(), bits_);
    Pixels pixels(bits_, kTableWidth, kTableHeight);

    // Empty board spots: a line on the card's outer pixels.
    const int cardW = deck_.faces[0].width, cardH = deck_.faces[0].height;
    for (int k = BoardCount(state_.stage); k < 5; ++k) {
        const double left = client_.BoardCardLeft[k + 1] - 0.5, top = client_.BoardCardTop - 0.5;
        pixels.Shade(
            client_.BoardCardLeft[k + 1] - 3, client_.BoardCardTop - 3,
            client_.BoardCardLeft[k + 1] + cardW + 2, client_.BoardCardTop + cardH + 2,
            [&](double x, double y) {
                return RoundedBoxDistance(x, y, left, top, cardW - 1, cardH - 1, kSpotRadius);
            },
            -0.5, 0.5, [](int, int) { return Rgb(kFeltLine); });
    }

    if (state_.hand.number > 0) {
        const std::wstring hand = Widen(HandText(state_));
        const HGDIOBJ old = SelectObject(memory_, Font(kHandTextPixels, false));
        SetTextColor(memory_, RGB(kOutName.r, kOutName.g, kOutName.b));
        SetTextAlign(memory_, TA_BASELINE | TA_LEFT);
        TextOutW(memory_, kHandTextAt.x, kHandTextAt.y, hand.c_str(),
                 static_cast<int>(hand.size()));
        SetTextAlign(memory_, TA_TOP | TA_LEFT);
        SelectObject(memory_, old);
    }
    Label(PotText(state_, playMoney_), kPotBox.left, kPotBox.top, kPotBox.width, kPotBox.height,
          Font(kPotPixels, true), Rgb(kPotText));

    if (state_.hand.dealer > 0) {
        const Point at = kButtons[state_.hand.dealer];
        const double r = kButtonRadius;
        auto disc = [&](double x, double y) { return std::hypot(x - at.x, y - at.y) - r; };
        GdiFlush();
        pixels.Shade(at.x - kButtonRadius - 2, at.y - kButtonRadius - 2, at.x + kButtonRadius + 2,
                     at.y + kButtonRadius + 2, disc, -1e9, 0,
                     [](int, int) { return Rgb(kButton); });
        pixels.Shade(at.x - kButtonRadius - 2, at.y - kButtonRadius - 2, at.x + kButtonRadius + 2,
                     at.y + kButtonRadius + 2, disc, -kButtonEdgeWidth / 2, kButtonEdgeWidth / 2,
                     [](int, int) { return Rgb(kButtonEdge); });
        Label("D", at.x - kButtonRadius, at.y - kButtonRadius, 2 * kButtonRadius, 2 * kButtonRadius,
              Font(kButtonPixels, true), Rgb(kButtonText));
    }

    for (int seat = 1; seat <= kSeatCount; ++seat) DrawSeat(seat);

    if (state_.stage != Stage::None) {
        // The second card leaves the first one's strip uncovered.
        const Hand& hand = state_.hand;
        auto pair = [&](const RgbImage& first, const RgbImage& second, int seat) {
            const int left = client_.SeatLeft[seat], top = client_.SeatTop[seat];
            DrawCard(first, left, top);
            DrawCard(second, left + client_.SecondCardOffset, top + client_.SecondCardDrop);
        };
        for (int seat : hand.backs) pair(deck_.back, deck_.back, seat);
        pair(deck_.Face(hand.pockets[0]), deck_.Face(hand.pockets[1]), hand.seat);
        for (int k = 0; k < BoardCount(state_.stage); ++k)
            DrawCard(deck_.Face(hand.board[k]), client_.BoardCardLeft[k + 1], client_.BoardCardTop);
    }
    GdiFlush();
}

void TableWindow::DrawSeat(int seat) {
    const SeatView view = ViewOfSeat(state_, seat, playMoney_);
    const Point at = kPlates[seat];
    const double left = at.x + 0.5, top = at.y + 0.5;
    auto plate = [&](double x, double y) {
        return RoundedBoxDistance(x, y, left, top, kPlateWidth - 1, kPlateHeight - 1, kPlateRadius);
    };
    const double edge = view.hero ? 2 : 1;
    GdiFlush();
    Pixels pixels(bits_, kTableWidth, kTableHeight);
    pixels.Shade(at.x - 2, at.y - 2, at.x + kPlateWidth + 2, at.y + kPlateHeight + 2, plate, -1e9,
                 0, [](int, int) { return Rgb(kPlate); });
    const std::uint32_t edgeColour = Rgb(view.hero ? kHeroEdge : kPlateEdge);
    pixels.Shade(at.x - 2, at.y - 2, at.x + kPlateWidth + 2, at.y + kPlateHeight + 2, plate,
                 -edge / 2, edge / 2, [&](int, int) { return edgeColour; });

    Label(view.name, at.x + kPlateNameBox.left, at.y + kPlateNameBox.top, kPlateNameBox.width,
          kPlateNameBox.height, Font(kPlatePixels, true), Rgb(view.inHand ? kName : kOutName));
    Label(view.stack, at.x + kPlateStackBox.left, at.y + kPlateStackBox.top, kPlateStackBox.width,
          kPlateStackBox.height, Font(kPlatePixels, false), Rgb(view.inHand ? kStack : kOutName));
}

// Unscaled, at whole pixels: the strip lands exactly where Quorvel captures it.
void TableWindow::DrawCard(const RgbImage& image, int stripLeft, int stripTop) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32; // 0x00RRGGBB is a 32-bit DIB's pixel
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(memory_, stripLeft - 1, stripTop - 1, static_cast<DWORD>(image.width),
                      static_cast<DWORD>(image.height), 0, 0, 0, static_cast<UINT>(image.height),
                      image.pixels.data(), &info, DIB_RGB_COLORS);
}

// Onto the screen, and back only once the screen holds it: what Quorvel reads
// of the window after a stage line must be that stage.
void TableWindow::Present() {
    InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateWindow(hwnd_);
    GdiFlush();
    // Wine hands a window's new pixels to the X server when the thread next
    // waits for messages: a wait of no time does it. Reading a point of the
    // screen then waits until the display has taken them (one round trip, as
    // XSync on Linux). On Windows the window's DC already reads the new
    // picture; both calls are cheap there.
    MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, 0);
    POINT origin{0, 0};
    ClientToScreen(hwnd_, &origin);
    if (const HDC screen = GetDC(nullptr)) {
        GetPixel(screen, origin.x, origin.y);
        ReleaseDC(nullptr, screen);
    }
}

} // namespace quorvel::demo
