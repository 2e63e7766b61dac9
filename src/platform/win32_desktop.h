// The Windows desktop, on user32 and gdi32. Windows types stay in win32_desktop.cpp.
#pragma once

#include <functional>
#include <memory>

#include "desktop.h"

namespace quorvel::platform {

class Win32Desktop : public Desktop {
  public:
    // The desktop of this session; nothing when it has no interactive window
    // station (a service).
    static std::unique_ptr<Win32Desktop> Open();
    ~Win32Desktop() override;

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

    // Window DCs, memory DCs and bitmaps this desktop holds now. Counted here
    // because GetGuiResources answers 0 under Wine.
    int GdiObjectsHeld() const;
    // Tests: runs inside CopyRect once the copy's own objects are made and
    // before the pixels are copied, so a window can go away mid-capture.
    void SetCaptureHookForTest(std::function<void()> hook);

  protected:
    bool OpenContext(WindowId window) override;
    void CloseContext(WindowId window) override;
    std::int32_t ReadPixel(WindowId window, int x, int y) override;
    std::optional<RgbImage> ReadRect(WindowId window, int x, int y, int w, int h) override;

  private:
    struct Impl;
    explicit Win32Desktop(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace quorvel::platform
