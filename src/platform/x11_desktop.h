// The desktop of an X11 session, on Xlib. Xlib types stay in x11_desktop.cpp.
#pragma once

#include <memory>

#include "desktop.h"

namespace quorvel::platform {

class X11Desktop : public Desktop {
  public:
    // Connects to the display (DISPLAY when name is null); nothing when that fails.
    static std::unique_ptr<X11Desktop> Open(const char* displayName = nullptr);
    ~X11Desktop() override;

    std::vector<WindowId> TopLevelWindows() override;
    bool IsWindowVisible(WindowId window) override;
    std::string WindowTitle(WindowId window) override;
    std::string WindowClassName(WindowId window) override;
    std::uint32_t WindowProcessId(WindowId window) override;
    std::vector<ProcessEntry> Processes() override;
    std::string ProcessExePath(std::uint32_t pid) override;
    std::optional<WindowRect> GetWindowPlacement(WindowId window) override;
    bool SetWindowPlacement(WindowId window, const WindowRect& rect) override;
    std::optional<WindowRect> ClientArea(WindowId window) override;
    std::optional<WindowRect> WorkArea() override;

  protected:
    bool OpenContext(WindowId window) override;
    void CloseContext(WindowId window) override;
    std::int32_t ReadPixel(WindowId window, int x, int y) override;
    std::optional<RgbImage> ReadRect(WindowId window, int x, int y, int w, int h) override;

  private:
    struct Impl;
    explicit X11Desktop(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace quorvel::platform
