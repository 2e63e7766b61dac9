/*
 * Implements the desktop on an X11 display through Xlib: listing top-level windows, reading their
 * titles, classes, process ids and geometry, moving them, and capturing their pixels. Requests run
 * inside an ErrorTrap, which is answered with Replied after a call that waits for its reply and
 * with Ok after one that does not, so a window that vanishes between requests yields a failed
 * result instead of ending the program. Impl owns the connection, the atoms interned once by Open,
 * and a reference-counted map of capture contexts. OpenContext must succeed for a window before
 * ReadRect or ReadPixel will read it, because it records the channel masks that turn server pixels
 * into 0xRRGGBB values.
 */
#include "x11_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <bit>
#include <map>

#include "linux_proc.h"

namespace quorvel::platform {

namespace {

// Another client may destroy or unmap its window between any two of our
// requests. Errors on our connection inside a trap are recorded instead of
// reaching Xlib's default handler, which would end the program.
struct TrapState {
    // Only errors on this connection are caught by this trap.
    Display* display = nullptr;
    // Holds the first error code seen; later errors inside the same trap do not overwrite it.
    int error = 0;
    // The handler installed before this trap, put back by the destructor.
    XErrorHandler previous = nullptr;
    // Traps nest; g_trap points at the innermost and each links to the one it was created inside.
    TrapState* outer = nullptr;
};
// The backend is used from the GUI thread only.
TrapState* g_trap = nullptr;

// Records the error in the innermost trap for this display and returns 0, which lets Xlib carry on
// as if nothing failed.
int TrapHandler(Display* display, XErrorEvent* event) {
    for (TrapState* t = g_trap; t; t = t->outer) {
        if (t->display == display) {
            if (t->error == 0) t->error = event->error_code;
            return 0;
        }
    }
    // Not ours: whoever handled errors before the outermost trap decides.
    TrapState* outermost = g_trap;
    while (outermost && outermost->outer) outermost = outermost->outer;
    // Only the outermost trap's previous handler can be used here: an inner trap's previous is
    // TrapHandler itself, so calling it would recurse.
    if (outermost && outermost->previous) return outermost->previous(display, event);
    return 0;
}

class ErrorTrap {
  public:
    // Every request on the connection is made inside a trap and answered by
    // Ok(), so no earlier error can still be on its way when a trap starts.
    explicit ErrorTrap(Display* display) {
        state_.display = display;
        state_.outer = g_trap;
        // XSetErrorHandler returns the handler it replaces, which is kept for restoring and
        // forwarding.
        state_.previous = XSetErrorHandler(TrapHandler);
        g_trap = &state_;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    ~ErrorTrap() {
        // If neither Ok nor Replied was called, this sync makes errors from this trap's requests
        // arrive while it is still installed rather than under an outer trap or the default
        // handler.
        if (!synced_) XSync(state_.display, False);
        // Unlinking and restoring assume traps end in reverse order of creation, which their
        // scopes guarantee.
        g_trap = state_.outer;
        XSetErrorHandler(state_.previous);
    }
    // Waits for the server to answer everything sent so far; true when no
    // request failed.
    bool Ok() {
        XSync(state_.display, False);
        synced_ = true;
        return state_.error == 0;
    }
    // The same after a request that waits for its reply: an error for it has
    // already come instead of the reply, so no further round trip is needed.
    bool Replied() {
        // Does no round trip, so it is only correct right after a call that itself waited for the
        // server.
        synced_ = true;
        return state_.error == 0;
    }

  private:
    TrapState state_;
    bool synced_ = false;
};

// One of bytes or items is filled, depending on format; a format-16 property leaves both empty.
struct Property {
    Atom type = None;
    int format = 0;
    std::vector<unsigned char> bytes; // format 8
    // On platforms with a 64-bit long each item takes eight bytes even though the property is
    // format 32.
    std::vector<long> items;          // format 32 (Xlib hands them over as long)
};

// Each byte of 0x80 or above becomes two UTF-8 bytes; for example 0xE9 gives 0xC0|3 = 0xC3 and
// 0x80|0x29 = 0xA9.
std::string Latin1ToUtf8(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Scales a masked channel value to 0..255.
struct Channel {
    // Zero mask means the visual has no such channel; Value then returns 0.
    unsigned long mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Channel(unsigned long m = 0) : mask(m) {
        if (m) {
            shift = std::countr_zero(m);
            bits = std::popcount(m);
        }
    }
    std::uint32_t Value(unsigned long pixel) const {
        if (!mask) return 0;
        unsigned long v = (pixel & mask) >> shift;
        // Wider channels keep their top eight bits: a 10-bit value of 1023 shifted right by 2
        // gives 255.
        if (bits >= 8) return static_cast<std::uint32_t>(v >> (bits - 8));
        unsigned long max = (1UL << bits) - 1;
        // Narrower channels are rescaled with rounding; for a 5-bit mask such as 0xF800, max is
        // 31, so v = 16 gives (4080 + 15) / 31 = 132 and v = 31 gives 255.
        return static_cast<std::uint32_t>((v * 255 + max / 2) / max);
    }
};

struct ContextInfo {
    // Number of OpenContext calls not yet matched by CloseContext.
    int users = 0;
    Channel red, green, blue;
    // The channels are filled only when this is true; ReadRect refuses windows without it.
    bool trueColor = false;
};

} // namespace

struct X11Desktop::Impl {
    Display* display = nullptr;
    Window root = None;
    Atom netClientList = None;
    Atom netWmName = None;
    Atom utf8String = None;
    Atom netWmPid = None;
    Atom netFrameExtents = None;
    Atom netMoveResizeWindow = None;
    Atom netSupported = None;
    Atom netSupportingWmCheck = None;
    Atom netWorkarea = None;
    // An entry exists only while its user count is above zero.
    std::map<WindowId, ContextInfo> contexts;

    // Impl owns the connection; closing it also frees the server resources made on it.
    ~Impl() {
        if (display) XCloseDisplay(display);
    }

    // maxLongs counts 32-bit units read from offset 0; anything beyond that is silently left out,
    // and the property is never deleted.
    std::optional<Property> GetProperty(Window w, Atom name, Atom type, long maxLongs = 65536) {
        ErrorTrap trap(display);
        Atom actualType = None;
        int actualFormat = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        int status = XGetWindowProperty(display, w, name, 0, maxLongs, False, type, &actualType,
                                        &actualFormat, &count, &after, &data);
        // XGetWindowProperty waits for its reply, so no extra sync is needed to know it failed.
        bool ok = trap.Replied() && status == Success;
        std::optional<Property> result;
        // A property of another type comes back empty: treat it as missing.
        if (ok && actualType != None && data && (type == AnyPropertyType || actualType == type)) {
            Property p;
            p.type = actualType;
            p.format = actualFormat;
            if (actualFormat == 8) {
                p.bytes.assign(data, data + count);
            } else if (actualFormat == 32) {
                const long* longs = reinterpret_cast<const long*>(data);
                p.items.assign(longs, longs + count);
            }
            result = std::move(p);
        }
        // Xlib's buffer is freed on every path, including a type mismatch or an error.
        if (data) XFree(data);
        return result;
    }

    // The window a compliant window manager names in its check property.
    bool HasWindowManager() {
        // The root names the window manager's check window, and a live window manager sets the
        // same property on that window naming itself; only when both agree does a window manager
        // count as present.
        auto check = GetProperty(root, netSupportingWmCheck, XA_WINDOW, 1);
        if (!check || check->items.empty()) return false;
        Window wm = static_cast<Window>(check->items[0]);
        auto self = GetProperty(wm, netSupportingWmCheck, XA_WINDOW, 1);
        return self && !self->items.empty() && static_cast<Window>(self->items[0]) == wm;
    }

    // Checks the window manager and rereads its supported list on every call, with nothing cached.
    bool WmSupports(Atom atom) {
        if (!HasWindowManager()) return false;
        auto supported = GetProperty(root, netSupported, XA_ATOM);
        if (!supported) return false;
        for (long a : supported->items)
            if (static_cast<Atom>(a) == atom) return true;
        return false;
    }

    // The window's own area on the root window, and its border's width.
    std::optional<WindowRect> ClientRect(WindowId window, int& border) {
        if (window == kNoWindow) return std::nullopt;
        XWindowAttributes attributes{};
        int rootX = 0, rootY = 0;
        ErrorTrap trap(display);
        Window child = None;
        Status status = XGetWindowAttributes(display, window, &attributes);
        Bool translated =
            XTranslateCoordinates(display, window, root, 0, 0, &rootX, &rootY, &child);
        // Both calls wait for replies, so Replied is enough to see an error from either.
        if (!trap.Replied() || !status || !translated) return std::nullopt;
        border = attributes.border_width;
        return WindowRect{rootX, rootY, rootX + attributes.width, rootY + attributes.height};
    }

    // left, right, top, bottom decorations the window manager adds. Any client
    // can set the property: values that do not fit on the screen are not
    // decorations, and the window counts as having none.
    std::array<int, 4> FrameExtents(Window w) {
        auto p = GetProperty(w, netFrameExtents, XA_CARDINAL, 4);
        if (!p || p->items.size() != 4) return {0, 0, 0, 0};
        const int screen = DefaultScreen(display);
        const long limits[4] = {DisplayWidth(display, screen), DisplayWidth(display, screen),
                                DisplayHeight(display, screen), DisplayHeight(display, screen)};
        std::array<int, 4> extents{};
        for (int i = 0; i < 4; ++i) {
            const long value = p->items[static_cast<std::size_t>(i)];
            if (value < 0 || value > limits[i]) return {0, 0, 0, 0};
            extents[static_cast<std::size_t>(i)] = static_cast<int>(value);
        }
        return extents;
    }
};

// Private: instances come only from Open, which fills every Impl field first.
X11Desktop::X11Desktop(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
X11Desktop::~X11Desktop() = default;

// Returns null when the display cannot be opened; a null displayName makes Xlib use the DISPLAY
// environment variable.
std::unique_ptr<X11Desktop> X11Desktop::Open(const char* displayName) {
    Display* display = XOpenDisplay(displayName);
    if (!display) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->display = display;
    impl->root = DefaultRootWindow(display);
    // Interning with False creates each atom if no client has yet, so all of them are valid for
    // later requests.
    impl->netClientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
    impl->netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    impl->utf8String = XInternAtom(display, "UTF8_STRING", False);
    impl->netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    impl->netFrameExtents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    impl->netMoveResizeWindow = XInternAtom(display, "_NET_MOVERESIZE_WINDOW", False);
    impl->netSupported = XInternAtom(display, "_NET_SUPPORTED", False);
    impl->netSupportingWmCheck = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    impl->netWorkarea = XInternAtom(display, "_NET_WORKAREA", False);
    return std::unique_ptr<X11Desktop>(new X11Desktop(std::move(impl)));
}

std::vector<WindowId> X11Desktop::TopLevelWindows() {
    Impl& d = *impl_;
    std::vector<WindowId> list;
    // A list left behind by a window manager that has exited is not trusted.
    if (d.HasWindowManager()) {
        if (auto clients = d.GetProperty(d.root, d.netClientList, XA_WINDOW)) {
            // A client list that is present but empty, or not format 32, returns an empty list
            // without falling back to the tree.
            for (long w : clients->items) list.push_back(static_cast<WindowId>(w));
            return list;
        }
    }
    ErrorTrap trap(d.display);
    Window rootReturn = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    // Bottom-most first, as the server keeps the stacking order.
    if (XQueryTree(d.display, d.root, &rootReturn, &parent, &children, &count) && trap.Replied()) {
        for (unsigned int i = 0; i < count; ++i) list.push_back(children[i]);
    }
    // The children array is freed even when the trap reports an error.
    if (children) XFree(children);
    return list;
}

bool X11Desktop::IsWindowVisible(WindowId window) {
    if (window == kNoWindow) return false;
    ErrorTrap trap(impl_->display);
    XWindowAttributes attributes{};
    Status status = XGetWindowAttributes(impl_->display, window, &attributes);
    // IsViewable requires the window and all its ancestors to be mapped.
    return trap.Replied() && status && attributes.map_state == IsViewable;
}

std::string X11Desktop::WindowTitle(WindowId window) {
    Impl& d = *impl_;
    if (window == kNoWindow) return {};
    // The UTF-8 _NET_WM_NAME is preferred and used as is; otherwise WM_NAME is decoded by its
    // encoding.
    if (auto name = d.GetProperty(window, d.netWmName, d.utf8String); name && name->format == 8)
        return std::string(name->bytes.begin(), name->bytes.end());

    ErrorTrap trap(d.display);
    XTextProperty text{};
    Status status = XGetWMName(d.display, window, &text);
    std::string title;
    if (trap.Replied() && status && text.value && text.format == 8) {
        std::string raw(reinterpret_cast<const char*>(text.value), text.nitems);
        if (text.encoding == XA_STRING) {
            title = Latin1ToUtf8(raw);
        } else if (text.encoding == d.utf8String) {
            title = raw;
        } else {
            char** list = nullptr;
            int count = 0;
            // Any other encoding, such as compound text, is converted by Xlib and its first string
            // taken; if that fails, the raw bytes are returned.
            if (Xutf8TextPropertyToTextList(d.display, &text, &list, &count) == Success &&
                count > 0 && list) {
                title = list[0];
            } else {
                title = raw;
            }
            if (list) XFreeStringList(list);
        }
    }
    // Freed on every path, including when the trap reported an error.
    if (text.value) XFree(text.value);
    return title;
}

std::string X11Desktop::WindowClassName(WindowId window) {
    if (window == kNoWindow) return {};
    ErrorTrap trap(impl_->display);
    XClassHint hint{};
    Status status = XGetClassHint(impl_->display, window, &hint);
    std::string name;
    // Only the class part of WM_CLASS is returned; the instance name is freed unused.
    if (trap.Replied() && status && hint.res_class) name = hint.res_class;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return name;
}

std::uint32_t X11Desktop::WindowProcessId(WindowId window) {
    if (window == kNoWindow) return 0;
    // _NET_WM_PID is set by the client itself and may be absent, in which case 0 is returned.
    auto pid = impl_->GetProperty(window, impl_->netWmPid, XA_CARDINAL, 1);
    if (!pid || pid->items.empty()) return 0;
    return static_cast<std::uint32_t>(pid->items[0]);
}

std::vector<ProcessEntry> X11Desktop::Processes() {
    return ListProcesses();
}

std::string X11Desktop::ProcessExePath(std::uint32_t pid) {
    // Pid 0 returns an empty path without consulting the process table.
    if (pid == 0) return {};
    return ProcessExePathFromProc(pid);
}

std::optional<WindowRect> X11Desktop::GetWindowPlacement(WindowId window) {
    int border = 0;
    const auto client = impl_->ClientRect(window, border);
    if (!client) return std::nullopt;
    auto [left, right, top, bottom] = impl_->FrameExtents(window);
    // Grows the client rectangle by the border and the frame: client {100, 50, 740, 530}, border 1
    // and extents {2, 2, 30, 2} give {97, 19, 743, 533}.
    return WindowRect{client->left - border - left, client->top - border - top,
                      client->right + border + right, client->bottom + border + bottom};
}

std::optional<WindowRect> X11Desktop::ClientArea(WindowId window) {
    int border = 0;
    // The border width is discarded; only the inside area is returned.
    return impl_->ClientRect(window, border);
}

std::optional<WindowRect> X11Desktop::WorkArea() {
    Impl& d = *impl_;
    const int screen = DefaultScreen(d.display);
    const WindowRect whole{0, 0, DisplayWidth(d.display, screen), DisplayHeight(d.display, screen)};
    // A window manager names the part its panels leave free, per desktop; an
    // area that does not lie on the screen is not trusted.
    if (d.HasWindowManager()) {
        // _NET_WORKAREA holds four values per desktop; reading four items takes only the first
        // desktop's.
        if (auto area = d.GetProperty(d.root, d.netWorkarea, XA_CARDINAL, 4);
            area && area->items.size() == 4) {
            const long x = area->items[0], y = area->items[1];
            const long w = area->items[2], h = area->items[3];
            // On a 1920 by 1080 screen, {0, 32, 1920, 1048} passes because 32 + 1048 = 1080,
            // giving {0, 32, 1920, 1080}.
            if (x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= whole.right && y + h <= whole.bottom)
                return WindowRect{static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + w),
                                  static_cast<int>(y + h)};
        }
    }
    return whole;
}

bool X11Desktop::SetWindowPlacement(WindowId window, const WindowRect& rect) {
    Impl& d = *impl_;
    if (window == kNoWindow) return false;
    XWindowAttributes attributes{};
    {
        ErrorTrap trap(d.display);
        Status status = XGetWindowAttributes(d.display, window, &attributes);
        if (!trap.Replied() || !status) return false;
    }
    auto [left, right, top, bottom] = d.FrameExtents(window);
    const int border = attributes.border_width;
    // The inverse of GetWindowPlacement: a 646 by 514 outer rectangle with extents {2, 2, 30, 2}
    // and border 1 asks for a 640 by 480 client.
    const int width = rect.Width() - (left + right) - 2 * border;
    const int height = rect.Height() - (top + bottom) - 2 * border;
    // Sizes that leave no client area are rejected before any request is sent.
    if (width <= 0 || height <= 0) return false;

    if (d.WmSupports(d.netMoveResizeWindow)) {
        // North-west gravity: the frame's outer corner goes to (left, top).
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = d.netMoveResizeWindow;
        event.xclient.format = 32;
        // Low byte is the gravity, 0xF in bits 8 to 11 marks x, y, width and height all present,
        // and 2 in bits 12 and 13 marks the request as coming from a pager or direct user action.
        event.xclient.data.l[0] = NorthWestGravity | (0xF << 8) | (2 << 12);
        event.xclient.data.l[1] = rect.left;
        event.xclient.data.l[2] = rect.top;
        event.xclient.data.l[3] = width;
        event.xclient.data.l[4] = height;
        ErrorTrap trap(d.display);
        // Sent to the root with the substructure masks so the window manager, which redirects the
        // root's substructure, receives it.
        XSendEvent(d.display, d.root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        // Only reports that the message was delivered, not that the window manager moved the
        // window.
        return trap.Ok();
    }
    ErrorTrap trap(d.display);
    // Without that support the window is configured directly; x and y are then relative to its
    // parent.
    XMoveResizeWindow(d.display, window, rect.left, rect.top, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    return trap.Ok();
}

bool X11Desktop::OpenContext(WindowId window) {
    Impl& d = *impl_;
    XWindowAttributes attributes{};
    {
        ErrorTrap trap(d.display);
        Status status = XGetWindowAttributes(d.display, window, &attributes);
        if (!trap.Replied() || !status) return false;
    }
    // operator[] creates the entry on first use.
    ContextInfo& info = d.contexts[window];
    // The visual is read only on the first open; later opens just add a user.
    if (info.users++ == 0) {
        Visual* visual = attributes.visual;
        // Only TrueColor and DirectColor visuals carry channel masks; other classes leave
        // trueColor false.
        info.trueColor = visual && (visual->c_class == TrueColor || visual->c_class == DirectColor);
        if (info.trueColor) {
            info.red = Channel(visual->red_mask);
            info.green = Channel(visual->green_mask);
            info.blue = Channel(visual->blue_mask);
        }
    }
    return true;
}

void X11Desktop::CloseContext(WindowId window) {
    auto it = impl_->contexts.find(window);
    // A close with no matching open is ignored.
    if (it != impl_->contexts.end() && --it->second.users <= 0) impl_->contexts.erase(it);
}

std::int32_t X11Desktop::ReadPixel(WindowId window, int x, int y) {
    auto picture = ReadRect(window, x, y, 1, 1);
    // Any capture failure, including a window without an open context, yields CLR_INVALID.
    if (!picture) return CLR_INVALID;
    return ColorRefFromRgb(picture->pixels[0]);
}

std::optional<RgbImage> X11Desktop::ReadRect(WindowId window, int x, int y, int w, int h) {
    Impl& d = *impl_;
    auto it = d.contexts.find(window);
    // Reads only windows opened through OpenContext with a true-color visual.
    if (it == d.contexts.end() || !it->second.trueColor || x < 0 || y < 0) return std::nullopt;
    const ContextInfo& info = it->second;

    XImage* image = nullptr;
    {
        // BadMatch for a rectangle outside the window or an unmapped window,
        // BadWindow or BadDrawable for one destroyed since GetDC.
        ErrorTrap trap(d.display);
        image = XGetImage(d.display, window, x, y, static_cast<unsigned>(w),
                          static_cast<unsigned>(h), AllPlanes, ZPixmap);
        // XGetImage waits for its reply, so an error for it has already been recorded.
        if (!trap.Replied()) {
            if (image) XDestroyImage(image);
            return std::nullopt;
        }
    }
    if (!image) return std::nullopt;

    RgbImage picture(w, h);
    // Fast path for 32-bit little-endian pixels with 8-bit channels in the usual places, whose
    // bytes lie in memory as blue, green, red, unused.
    const bool plain32 = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                         info.red.mask == 0xFF0000 && info.green.mask == 0xFF00 &&
                         info.blue.mask == 0xFF;
    for (int row = 0; row < h; ++row) {
        std::uint32_t* out = &picture.At(0, row);
        if (plain32) {
            const auto* in = reinterpret_cast<const unsigned char*>(image->data) +
                             static_cast<std::size_t>(row) * image->bytes_per_line;
            for (int col = 0; col < w; ++col, in += 4)
                out[col] = static_cast<std::uint32_t>(in[0]) | (in[1] << 8) | (in[2] << 16);
        } else {
            for (int col = 0; col < w; ++col) {
                // Any other depth or byte order is read pixel by pixel and scaled through the
                // recorded channels.
                unsigned long pixel = XGetPixel(image, col, row);
                out[col] = (info.red.Value(pixel) << 16) | (info.green.Value(pixel) << 8) |
                           info.blue.Value(pixel);
            }
        }
    }
    // The copy in picture is independent, so the server image is freed before returning.
    XDestroyImage(image);
    return picture;
}

} // namespace quorvel::platform
