/*
 * Hands out and takes back window pixel contexts on top of whichever backend implements the
 * Desktop hooks, and picks that backend for the session. GetDC asks the backend's OpenContext and
 * wraps the window in a DeviceContext. Release or the destructor calls CloseContext once for it.
 * GetPixel and CopyRect pass reads to ReadPixel and ReadRect only for a live context that this
 * same desktop handed out.
 */
#include "desktop.h"

#include "null_desktop.h"
#ifdef _WIN32
#include "win32_desktop.h"
#else
#include "x11_desktop.h"
#endif

namespace quorvel::platform {

DeviceContext& DeviceContext::operator=(DeviceContext&& other) noexcept {
    if (this != &other) {
        // This context is given back first, so moving onto a live context closes that one. The
        // source is then emptied so that its destructor closes nothing a second time.
        Release();
        desktop_ = other.desktop_;
        window_ = other.window_;
        other.desktop_ = nullptr;
        other.window_ = kNoWindow;
    }
    return *this;
}

void DeviceContext::Release() {
    if (desktop_) desktop_->CloseContext(window_);
    desktop_ = nullptr;
    window_ = kNoWindow;
}

DeviceContext Desktop::GetDC(WindowId window) {
    if (window == kNoWindow || !OpenContext(window)) return {};
    return DeviceContext(this, window);
}

std::int32_t Desktop::GetPixel(const DeviceContext& dc, int x, int y) {
    // A context from another Desktop names a window this backend never opened, so it reads as
    // invalid.
    if (!dc || dc.desktop_ != this) return CLR_INVALID;
    return ReadPixel(dc.Window(), x, y);
}

std::optional<RgbImage> Desktop::CopyRect(const DeviceContext& dc, int x, int y, int w, int h) {
    if (!dc || dc.desktop_ != this || w <= 0 || h <= 0) return std::nullopt;
    return ReadRect(dc.Window(), x, y, w, h);
}

std::unique_ptr<Desktop> CreateDesktop() {
#ifdef _WIN32
    if (auto win32 = Win32Desktop::Open()) return win32;
#else
    if (auto x11 = X11Desktop::Open()) return x11;
#endif
    // Falling back to the display-less desktop is what keeps CreateDesktop from ever returning
    // null.
    return std::make_unique<NullDesktop>();
}

} // namespace quorvel::platform
