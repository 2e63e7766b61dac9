// Requests no X tool makes: closing a window as a window manager asks a
// client to (WM_DELETE_WINDOW), and frame extents as a window manager sets
// them. Kept apart from Qt's headers, which clash with Xlib's macros.
#pragma once

#include <array>
#include <string>

namespace quorvel::faults {

class XRequests {
  public:
    explicit XRequests(const std::string& display);
    ~XRequests();
    XRequests(const XRequests&) = delete;
    XRequests& operator=(const XRequests&) = delete;
    bool Ok() const { return display_ != nullptr; }

    void Close(unsigned long window);
    void SetFrameExtents(unsigned long window, const std::array<unsigned long, 4>& extents);

  private:
    void* display_; // Display*
};

} // namespace quorvel::faults
