// What the program needs of the desktop: the top-level windows, their titles,
// owners and placement, the processes, and the pixels of one window. Each
// backend (x11_*, null_*) implements it; CreateDesktop picks the one to use.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::platform {

// A top-level window; 0 names no window. On X11 it is the X window id.
using WindowId = std::uint64_t;
inline constexpr WindowId kNoWindow = 0;

// GetPixel's answer for a point that cannot be read (the Windows value).
inline constexpr std::int32_t CLR_INVALID = -1;

// One process of the process walk.
struct ProcessEntry {
    std::uint32_t pid = 0;
    std::string name;
};

// A rectangle in screen pixels, right and bottom exclusive.
struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const WindowRect&) const = default;
};

// A plain RGB picture: pixels row by row from the top, each 0x00RRGGBB.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    RgbImage() = default;
    RgbImage(int w, int h, std::uint32_t fill = 0x00FFFFFF)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// 0x00RRGGBB to the Windows colour value 0x00BBGGRR.
constexpr std::int32_t ColorRefFromRgb(std::uint32_t rgb) {
    return static_cast<std::int32_t>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

class Desktop;

// Read access to one window's pixels, had from Desktop::GetDC and given back
// when it goes out of scope. An empty one (the window was gone) reads nothing.
// It must not outlive the Desktop that gave it.
class DeviceContext {
  public:
    DeviceContext() = default;
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;
    DeviceContext(DeviceContext&& other) noexcept { *this = std::move(other); }
    DeviceContext& operator=(DeviceContext&& other) noexcept;
    ~DeviceContext() { Release(); }

    explicit operator bool() const { return desktop_ != nullptr; }
    WindowId Window() const { return window_; }
    // Gives the context back now; later reads fail.
    void Release();

  private:
    friend class Desktop;
    DeviceContext(Desktop* desktop, WindowId window) : desktop_(desktop), window_(window) {}

    Desktop* desktop_ = nullptr;
    WindowId window_ = kNoWindow;
};

class Desktop {
  public:
    virtual ~Desktop() = default;

    // False for the desktop of a session without a display, which has no windows.
    virtual bool HasDisplay() const { return true; }

    // Every top-level window, in the order the window manager reports them.
    virtual std::vector<WindowId> TopLevelWindows() = 0;
    // True for a window that is shown; false for a hidden or vanished one.
    virtual bool IsWindowVisible(WindowId window) = 0;
    // The whole title in UTF-8; empty for no title or a vanished window.
    virtual std::string WindowTitle(WindowId window) = 0;
    // The window's class; empty when unknown.
    virtual std::string WindowClassName(WindowId window) = 0;
    // Id of the process that owns the window; 0 when unknown.
    virtual std::uint32_t WindowProcessId(WindowId window) = 0;
    // A snapshot of the running processes.
    virtual std::vector<ProcessEntry> Processes() = 0;
    // Full path of the process's main executable; empty when it cannot be read.
    virtual std::string ProcessExePath(std::uint32_t pid) = 0;

    // The window's outer rectangle in its normal (restored) state, in the
    // desktop's placement coordinates (the screen's on X11, the work area's on
    // Windows); nothing for a vanished window.
    virtual std::optional<WindowRect> GetWindowPlacement(WindowId window) = 0;
    // Moves and sizes the window so its outer rectangle becomes rect, without
    // changing its show state. False when the window cannot be placed.
    virtual bool SetWindowPlacement(WindowId window, const WindowRect& rect) = 0;
    // The window's client area (without frame and title bar) in the
    // coordinates of GetWindowPlacement; nothing for a vanished window.
    virtual std::optional<WindowRect> ClientArea(WindowId window) {
        return GetWindowPlacement(window);
    }
    // The part of the screen that windows may take (panels and taskbars left
    // out) in the coordinates of GetWindowPlacement; nothing when unknown.
    virtual std::optional<WindowRect> WorkArea() { return std::nullopt; }

    // A context on the window's pixels; empty once the window is gone.
    DeviceContext GetDC(WindowId window);
    // Colour at (x, y) of the window's client area as 0x00BBGGRR, or
    // CLR_INVALID where the point cannot be read (outside, unmapped, gone).
    std::int32_t GetPixel(const DeviceContext& dc, int x, int y);
    // A w x h copy of the client area from (x, y); nothing when the rectangle
    // cannot be read in full.
    std::optional<RgbImage> CopyRect(const DeviceContext& dc, int x, int y, int w, int h);

  protected:
    // Backends: make a context on the window ready, false when the window is gone.
    virtual bool OpenContext(WindowId window) = 0;
    // Backends: the context taken by a successful OpenContext is given back.
    virtual void CloseContext(WindowId window) = 0;
    virtual std::int32_t ReadPixel(WindowId window, int x, int y) = 0;
    virtual std::optional<RgbImage> ReadRect(WindowId window, int x, int y, int w, int h) = 0;

  private:
    friend class DeviceContext;
};

// The desktop of this session: the X11 backend when an X display can be
// opened (DISPLAY), otherwise one without a display. Never null.
std::unique_ptr<Desktop> CreateDesktop();

} // namespace quorvel::platform
