// The desktop of a session without a display: no windows, and every read
// fails as it does for a window that has gone.
#pragma once

#include "desktop.h"

namespace quorvel::platform {

class NullDesktop : public Desktop {
  public:
    bool HasDisplay() const override { return false; }

    std::vector<WindowId> TopLevelWindows() override { return {}; }
    bool IsWindowVisible(WindowId) override { return false; }
    std::string WindowTitle(WindowId) override { return {}; }
    std::string WindowClassName(WindowId) override { return {}; }
    std::uint32_t WindowProcessId(WindowId) override { return 0; }
    std::vector<ProcessEntry> Processes() override { return {}; }
    std::string ProcessExePath(std::uint32_t) override { return {}; }
    std::optional<WindowRect> GetWindowPlacement(WindowId) override { return std::nullopt; }
    bool SetWindowPlacement(WindowId, const WindowRect&) override { return false; }

  protected:
    bool OpenContext(WindowId) override { return false; }
    void CloseContext(WindowId) override {}
    std::int32_t ReadPixel(WindowId, int, int) override { return CLR_INVALID; }
    std::optional<RgbImage> ReadRect(WindowId, int, int, int, int) override { return std::nullopt; }
};

} // namespace quorvel::platform
