/*
 * Sends two window-manager requests through one Xlib connection, opened when the object is made
 * and closed when it is destroyed: a WM_PROTOCOLS client message asking a window's client to close
 * it, and a replacement _NET_FRAME_EXTENTS property. Each request ends with XSync, so it has
 * reached the server before the call returns.
 */
#include "x_requests.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quorvel::faults {

namespace {
Display* D(void* display) {
    return static_cast<Display*>(display);
}
} // namespace

XRequests::XRequests(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    // The window may have gone meanwhile: that is no reason to stop.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

XRequests::~XRequests() {
    if (display_) XCloseDisplay(D(display_));
}

void XRequests::Close(unsigned long window) {
    Display* d = D(display_);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the event goes to the client that created the window rather than
    // to any listener.
    XSendEvent(d, window, False, NoEventMask, &event);
    XSync(d, False);
}

void XRequests::SetFrameExtents(unsigned long window, const std::array<unsigned long, 4>& extents) {
    Display* d = D(display_);
    long values[4];
    for (int i = 0; i < 4; ++i) values[i] = static_cast<long>(extents[i]);
    XChangeProperty(d, window, XInternAtom(d, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(values), 4);
    XSync(d, False);
}

} // namespace quorvel::faults
