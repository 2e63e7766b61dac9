// What the X server holds of a window: its title, owner, size and pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::test {

// A window's pixels, each 0x00RRGGBB, row by row.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

// Quorvel's reading of a pixel: the colour as 0x00BBGGRR.
inline std::int32_t ColourRef(std::uint32_t rgb) {
    return static_cast<std::int32_t>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16 & 0xFF));
}

class XServer {
  public:
    XServer(); // the display of DISPLAY; Ok() tells whether it opened
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Ok() const { return display_ != nullptr; }
    // _NET_WM_NAME, or WM_NAME when it is not set.
    std::string Title(unsigned long window);
    // _NET_WM_PID, 0 when not set.
    long Pid(unsigned long window);
    // The window's size; false when it cannot be read.
    bool Size(unsigned long window, int& width, int& height);
    // The whole window; empty when it cannot be read.
    Pixels Grab(unsigned long window);

  private:
    void* display_ = nullptr;
};

} // namespace quorvel::test
