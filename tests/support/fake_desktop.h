// An in-memory desktop for tests and benchmarks: windows with titles, classes,
// owners, executables, placement and pixels, which a test can close at will.
#pragma once

#include <cstddef>
#include <map>

#include "platform/desktop.h"

namespace quorvel::platform {

struct FakeWindow {
    std::string title;
    std::string className;
    std::uint32_t pid = 0;
    bool visible = true;
    WindowRect placement;
    // The client area; its size is the window's readable area.
    RgbImage pixels;
};

class FakeDesktop : public Desktop {
  public:
    // Adds a window on top of the others; returns its id (never 0).
    WindowId AddWindow(FakeWindow window);
    // The window vanishes: every later call reads it as gone.
    void CloseWindow(WindowId window);
    // Adds or replaces a process; exePath empty means it cannot be read.
    void AddProcess(std::uint32_t pid, std::string name, std::string exePath);

    // Direct access to a window that still exists (nullptr otherwise).
    FakeWindow* Window(WindowId window);
    // Copies picture into the window's client area at (x, y), clipped.
    void Draw(WindowId window, int x, int y, const RgbImage& picture);
    // Contexts handed out and not yet given back.
    int OpenContexts() const { return openContexts_; }
    // The screen's free part; windows have no frames, so their client areas
    // are their placements.
    std::optional<WindowRect> workArea = WindowRect{0, 0, 1280, 1024};

    std::vector<WindowId> TopLevelWindows() override;
    bool IsWindowVisible(WindowId window) override;
    std::string WindowTitle(WindowId window) override;
    std::string WindowClassName(WindowId window) override;
    std::uint32_t WindowProcessId(WindowId window) override;
    std::vector<ProcessEntry> Processes() override;
    std::string ProcessExePath(std::uint32_t pid) override;
    std::optional<WindowRect> GetWindowPlacement(WindowId window) override;
    bool SetWindowPlacement(WindowId window, const WindowRect& rect) override;
    std::optional<WindowRect> WorkArea() override { return workArea; }

  protected:
    bool OpenContext(WindowId window) override;
    void CloseContext(WindowId window) override;
    std::int32_t ReadPixel(WindowId window, int x, int y) override;
    std::optional<RgbImage> ReadRect(WindowId window, int x, int y, int w, int h) override;

  private:
    struct Process {
        std::string name;
        std::string exePath;
    };
    std::map<WindowId, FakeWindow> windows_;
    std::vector<WindowId> order_;
    std::map<std::uint32_t, Process> processes_;
    WindowId nextId_ = 0x400001;
    int openContexts_ = 0;
};

} // namespace quorvel::platform
