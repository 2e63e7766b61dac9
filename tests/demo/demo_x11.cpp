/*
 * Reads what an X server keeps about a window, through the display that DISPLAY names: its title
 * and owner pid from window properties, its size from its attributes, and its pixels. Grab calls
 * Size for the extent, then XGetImage, and repacks each pixel into 0x00RRGGBB using the image's
 * colour masks. Only the destructor checks for a display that failed to open.
 */
#include "demo_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quorvel::test {

namespace {

Display* D(void* p) {
    return static_cast<Display*>(p);
}

std::string Property(Display* d, Window w, const char* name, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // Asks for up to 1 << 16 32-bit units; only 8-bit data is kept, so an unset or differently
    // formatted property reads as an empty string.
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 16, False, type, &actual,
                           &format, &count, &after, &data) == Success &&
        data) {
        if (format == 8) text.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return text;
}

int ShiftOf(unsigned long mask) {
    int shift = 0;
    // Counts trailing zero bits: a mask of 0xFF0000 gives 16, and a zero mask gives 0.
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

XServer::XServer() : display_(XOpenDisplay(nullptr)) {}

XServer::~XServer() {
    if (display_) XCloseDisplay(D(display_));
}

std::string XServer::Title(unsigned long window) {
    Display* d = D(display_);
    std::string title = Property(d, window, "_NET_WM_NAME", XInternAtom(d, "UTF8_STRING", False));
    // An empty UTF-8 name counts as unset and falls back to WM_NAME of any type.
    return title.empty() ? Property(d, window, "WM_NAME", AnyPropertyType) : title;
}

long XServer::Pid(unsigned long window) {
    Display* d = D(display_);
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False,
                           XA_CARDINAL, &actual, &format, &count, &after, &data) == Success &&
        data) {
        // Xlib hands format-32 property data back as an array of long, whatever the width of long
        // on the platform.
        if (format == 32 && count == 1) pid = *reinterpret_cast<long*>(data);
        XFree(data);
    }
    return pid;
}

bool XServer::Size(unsigned long window, int& width, int& height) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(D(display_), window, &attributes)) return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

Pixels XServer::Grab(unsigned long window) {
    Pixels out;
    int w = 0, h = 0;
    if (!Size(window, w, h)) return out;
    XImage* image = XGetImage(D(display_), window, 0, 0, static_cast<unsigned>(w),
                              static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) return out;
    const int rs = ShiftOf(image->red_mask), gs = ShiftOf(image->green_mask),
              bs = ShiftOf(image->blue_mask);
    out.width = w;
    out.height = h;
    out.rgb.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // With masks 0xFF0000, 0xFF00 and 0xFF, the shifts are 16, 8 and 0, so pixel 0x123456
            // comes out as 0x12, 0x34 and 0x56 in the same places.
            out.rgb[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint32_t>(
                ((p & image->red_mask) >> rs) << 16 | ((p & image->green_mask) >> gs) << 8 |
                ((p & image->blue_mask) >> bs));
        }
    XDestroyImage(image);
    return out;
}

} // namespace quorvel::test
