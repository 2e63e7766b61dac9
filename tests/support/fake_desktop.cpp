/*
 * Keeps an in-memory desktop for tests, with windows held in an id-keyed map beside a separate
 * stacking list, and processes keyed by pid. Tests build the scene with AddWindow, AddProcess,
 * Draw and direct Window access. The Desktop overrides answer queries from the same maps and
 * return an empty string, 0, false or nullopt once a window is closed. Pixel reads go through
 * OpenContext, then ReadPixel or ReadRect, then CloseContext, and a counter tracks how many
 * contexts are still open.
 */
#include "fake_desktop.h"

#include <algorithm>

namespace quorvel::platform {

WindowId FakeDesktop::AddWindow(FakeWindow window) {
    // Ids grow by one from nextId_ and are never handed out again, so a closed window's id keeps
    // reading as gone even after later windows are added.
    WindowId id = nextId_++;
    windows_.emplace(id, std::move(window));
    // order_ is the list TopLevelWindows returns as is, and appending puts the new window last in
    // it.
    order_.push_back(id);
    return id;
}

void FakeDesktop::CloseWindow(WindowId window) {
    windows_.erase(window);
    // Both the map and the order list must drop the id, or TopLevelWindows would still list a
    // window that every other query reports as gone; an unknown id changes neither.
    std::erase(order_, window);
}

void FakeDesktop::AddProcess(std::uint32_t pid, std::string name, std::string exePath) {
    // Assigning through operator[] replaces any earlier entry with the same pid.
    processes_[pid] = Process{std::move(name), std::move(exePath)};
}

FakeWindow* FakeDesktop::Window(WindowId window) {
    auto it = windows_.find(window);
    // The pointer stays usable until that window is closed, because std::map does not move its
    // elements when others are inserted.
    return it == windows_.end() ? nullptr : &it->second;
}

void FakeDesktop::Draw(WindowId window, int x, int y, const RgbImage& picture) {
    FakeWindow* w = Window(window);
    if (!w) return;
    for (int py = 0; py < picture.height; ++py) {
        int ty = y + py;
        // Rows outside the window are skipped one by one, so a picture drawn at y = -3 loses only
        // its top three rows.
        if (ty < 0 || ty >= w->pixels.height) continue;
        for (int px = 0; px < picture.width; ++px) {
            int tx = x + px;
            if (tx < 0 || tx >= w->pixels.width) continue;
            // The top byte is cleared, so the window holds only the low 24 bits of each picture
            // pixel.
            w->pixels.At(tx, ty) = picture.At(px, py) & 0x00FFFFFF;
        }
    }
}

std::vector<WindowId> FakeDesktop::TopLevelWindows() {
    return order_;
}

bool FakeDesktop::IsWindowVisible(WindowId window) {
    FakeWindow* w = Window(window);
    return w && w->visible;
}

std::string FakeDesktop::WindowTitle(WindowId window) {
    FakeWindow* w = Window(window);
    return w ? w->title : std::string();
}

std::string FakeDesktop::WindowClassName(WindowId window) {
    FakeWindow* w = Window(window);
    return w ? w->className : std::string();
}

std::uint32_t FakeDesktop::WindowProcessId(WindowId window) {
    FakeWindow* w = Window(window);
    // 0 is the answer for a window that no longer exists.
    return w ? w->pid : 0;
}

std::vector<ProcessEntry> FakeDesktop::Processes() {
    std::vector<ProcessEntry> list;
    // Iterating the std::map lists processes in ascending pid order.
    for (const auto& [pid, p] : processes_) list.push_back(ProcessEntry{pid, p.name});
    return list;
}

std::string FakeDesktop::ProcessExePath(std::uint32_t pid) {
    auto it = processes_.find(pid);
    return it == processes_.end() ? std::string() : it->second.exePath;
}

std::optional<WindowRect> FakeDesktop::GetWindowPlacement(WindowId window) {
    FakeWindow* w = Window(window);
    if (!w) return std::nullopt;
    return w->placement;
}

bool FakeDesktop::SetWindowPlacement(WindowId window, const WindowRect& rect) {
    FakeWindow* w = Window(window);
    if (!w) return false;
    w->placement = rect;
    return true;
}

bool FakeDesktop::OpenContext(WindowId window) {
    if (!Window(window)) return false;
    // Only an open on an existing window is counted, so a failed open needs no matching
    // CloseContext.
    ++openContexts_;
    return true;
}

void FakeDesktop::CloseContext(WindowId) {
    // The window is not looked up, so each call lowers the count by one even if the window has
    // been closed since it was opened.
    --openContexts_;
}

std::int32_t FakeDesktop::ReadPixel(WindowId window, int x, int y) {
    FakeWindow* w = Window(window);
    // Missing windows and coordinates outside the client area give CLR_INVALID; otherwise the
    // stored RGB goes through ColorRefFromRgb.
    if (!w || x < 0 || y < 0 || x >= w->pixels.width || y >= w->pixels.height) return CLR_INVALID;
    return ColorRefFromRgb(w->pixels.At(x, y));
}

std::optional<RgbImage> FakeDesktop::ReadRect(WindowId window, int x, int y, int w, int h) {
    FakeWindow* fw = Window(window);
    // The whole rectangle must lie inside the client area, and unlike Draw nothing is clipped: in
    // a 100-wide window, x = 90 with w = 20 reaches 110 > 100 and gives nullopt.
    if (!fw || x < 0 || y < 0 || x + w > fw->pixels.width || y + h > fw->pixels.height)
        return std::nullopt;
    RgbImage copy(w, h);
    for (int row = 0; row < h; ++row) {
        // Copying w values from At(x, y + row) relies on a row's pixels lying next to each other,
        // so the copy goes one row at a time.
        const std::uint32_t* src = &fw->pixels.At(x, y + row);
        std::copy(src, src + w, &copy.At(0, row));
    }
    return copy;
}

} // namespace quorvel::platform
