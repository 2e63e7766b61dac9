// What the X server holds of a window, read and driven with the standard X
// tools (xwininfo, xprop, xdotool) as a user's desktop would see it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvel::e2e {

using WindowId = unsigned long;

struct WindowInfo {
    int x = 0, y = 0; // absolute upper-left corner
    int width = 0, height = 0;
    bool viewable = false;
};

class XTools {
  public:
    explicit XTools(const std::string& display);

    std::optional<WindowInfo> Info(WindowId window) const;
    // _NET_WM_NAME and WM_NAME; nothing for a property that is not set.
    struct Names {
        std::optional<std::string> netWmName, wmName;
    };
    Names Caption(WindowId window) const;
    // The windows whose _NET_WM_PID is pid.
    std::vector<WindowId> WindowsOf(pid_t pid) const;
    // The first window of pid with this size.
    std::optional<WindowId> WindowOfSize(pid_t pid, int width, int height) const;
    // A left click at (x, y) of the window's client area, through XTEST.
    bool Click(WindowId window, int x, int y) const;

  private:
    std::vector<std::string> env_;
};

// "0x2a00003" or "44040195" to a window id; 0 for text that is neither.
WindowId ParseWindowId(const std::string& text);

// The value of a property line of xprop ("NAME(TYPE) = "text""), unescaped.
std::optional<std::string> XpropText(const std::string& output, const std::string& property);

} // namespace quorvel::e2e
