#include "win32_desktop.h"

#include "win32_utf16.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <tlhelp32.h>

// wingdi.h's CLR_INVALID (0xFFFFFFFF) would hide ours, the same value as a
// signed colour.
#undef CLR_INVALID

#include <cstdint>
#include <cwchar>
#include <map>
#include <utility>

namespace quorvel::platform {

namespace {

HWND ToHwnd(WindowId window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

WindowId ToId(HWND hwnd) {
    return static_cast<WindowId>(reinterpret_cast<std::uintptr_t>(hwnd));
}

// A count of characters as the W calls give it (0 or less: nothing).
std::string Utf8(const wchar_t* text, int length) {
    return length > 0 ? Narrow(std::wstring_view(text, static_cast<std::size_t>(length))) : "";
}

// A kernel handle, closed on every path.
class KernelHandle {
  public:
    explicit KernelHandle(HANDLE handle)
        : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    KernelHandle(const KernelHandle&) = delete;
    KernelHandle& operator=(const KernelHandle&) = delete;
    ~KernelHandle() {
        if (handle_) ::CloseHandle(handle_);
    }
    explicit operator bool() const { return handle_ != nullptr; }
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM list) {
    // No exception may unwind through user32's frames.
    try {
        reinterpret_cast<std::vector<WindowId>*>(list)->push_back(ToId(hwnd));
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

// A memory DC with a top-down 32-bit DIB section selected into it: the target
// of one copy. Everything is selected back, deleted and uncounted on every path.
class CaptureTarget {
  public:
    CaptureTarget(int& held, HDC source, int w, int h) : held_(held) {
        dc_ = ::CreateCompatibleDC(source);
        if (!dc_) return;
        ++held_;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h; // rows from the top
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_ = ::CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap_) return;
        ++held_;
        HGDIOBJ previous = ::SelectObject(dc_, bitmap_);
        if (!previous || previous == HGDI_ERROR) return;
        previous_ = previous;
        bits_ = static_cast<const std::uint32_t*>(bits);
    }
    CaptureTarget(const CaptureTarget&) = delete;
    CaptureTarget& operator=(const CaptureTarget&) = delete;
    ~CaptureTarget() {
        if (previous_) ::SelectObject(dc_, previous_);
        if (bitmap_) {
            ::DeleteObject(bitmap_);
            --held_;
        }
        if (dc_) {
            ::DeleteDC(dc_);
            --held_;
        }
    }
    bool Ready() const { return bits_ != nullptr; }
    HDC Dc() const { return dc_; }
    // Each pixel B, G, R, unused: 0x??RRGGBB read as a 32-bit value.
    const std::uint32_t* Bits() const { return bits_; }

  private:
    int& held_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    const std::uint32_t* bits_ = nullptr;
};

// The show command that leaves a window as it is: hidden stays hidden (the
// placement reads SW_SHOWNORMAL for a hidden window) and nothing is activated.
UINT CurrentShowCommand(HWND hwnd) {
    if (!::IsWindowVisible(hwnd)) return SW_HIDE;
    if (::IsIconic(hwnd)) return SW_SHOWMINNOACTIVE;
    if (::IsZoomed(hwnd)) return SW_SHOWNA; // SW_SHOWMAXIMIZED would activate it
    return SW_SHOWNOACTIVATE;
}

} // namespace

struct Win32Desktop::Impl {
    struct Context {
        HDC dc = nullptr;
        int users = 0;
    };
    std::map<WindowId, Context> contexts;
    int gdiHeld = 0;
    std::function<void()> captureHook;

    ~Impl() {
        for (auto& [window, context] : contexts) ReleaseWindowDc(ToHwnd(window), context.dc);
    }

    HDC TakeWindowDc(HWND hwnd) {
        HDC dc = ::GetDC(hwnd);
        if (dc) ++gdiHeld;
        return dc;
    }
    // Also for a window already destroyed, whose DC went with it.
    void ReleaseWindowDc(HWND hwnd, HDC dc) {
        ::ReleaseDC(hwnd, dc);
        --gdiHeld;
    }

    // The rectangle lies inside the client area of a window that is shown.
    static bool Readable(HWND hwnd, int x, int y, int w, int h) {
        if (!::IsWindowVisible(hwnd) || ::IsIconic(hwnd)) return false;
        RECT client{};
        if (!::GetClientRect(hwnd, &client)) return false;
        return x >= 0 && y >= 0 && w > 0 && h > 0 &&
               static_cast<long long>(x) + w <= client.right &&
               static_cast<long long>(y) + h <= client.bottom;
    }
};

Win32Desktop::Win32Desktop(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Win32Desktop::~Win32Desktop() = default;

std::unique_ptr<Win32Desktop> Win32Desktop::Open() {
    // A service's window station is not visible: there is no desktop to read.
    if (HWINSTA station = ::GetProcessWindowStation()) {
        USEROBJECTFLAGS flags{};
        if (::GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof(flags), nullptr) &&
            !(flags.dwFlags & WSF_VISIBLE))
            return nullptr;
    }
    if (!::GetDesktopWindow()) return nullptr;
    auto impl = std::make_unique<Impl>();
    return std::unique_ptr<Win32Desktop>(new Win32Desktop(std::move(impl)));
}

std::vector<WindowId> Win32Desktop::TopLevelWindows() {
    std::vector<WindowId> list;
    ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&list));
    return list;
}

bool Win32Desktop::IsWindowVisible(WindowId window) {
    return window != kNoWindow && ::IsWindowVisible(ToHwnd(window));
}

std::string Win32Desktop::WindowTitle(WindowId window) {
    if (window == kNoWindow) return {};
    const HWND hwnd = ToHwnd(window);
    std::wstring text;
    int got = 0;
    // The title may grow between asking its length and reading it: read
    // again while it fills the buffer.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int length = ::GetWindowTextLengthW(hwnd);
        if (length <= 0) return {};
        text.assign(static_cast<std::size_t>(length) + 2, L'\0');
        got = ::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
        if (got <= length) break;
    }
    return Utf8(text.data(), got);
}

std::string Win32Desktop::WindowClassName(WindowId window) {
    if (window == kNoWindow) return {};
    wchar_t name[257]; // class names have at most 256 characters
    const int length = ::GetClassNameW(ToHwnd(window), name, 257);
    return Utf8(name, length);
}

std::uint32_t Win32Desktop::WindowProcessId(WindowId window) {
    if (window == kNoWindow) return 0;
    DWORD pid = 0;
    if (!::GetWindowThreadProcessId(ToHwnd(window), &pid)) return 0;
    return pid;
}

std::vector<ProcessEntry> Win32Desktop::Processes() {
    std::vector<ProcessEntry> list;
    KernelHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return list;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry))
        list.push_back(ProcessEntry{entry.th32ProcessID, Narrow(entry.szExeFile)});
    return list;
}

std::string Win32Desktop::ProcessExePath(std::uint32_t pid) {
    if (pid == 0) return {};
    KernelHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return {};
    std::wstring path(32768, L'\0'); // the longest path Windows has
    DWORD size = static_cast<DWORD>(path.size());
    if (!::QueryFullProcessImageNameW(process.get(), 0, path.data(), &size)) return {};
    return Utf8(path.data(), static_cast<int>(size));
}

std::optional<WindowRect> Win32Desktop::GetWindowPlacement(WindowId window) {
    if (window == kNoWindow) return std::nullopt;
    const HWND hwnd = ToHwnd(window);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (!::GetWindowPlacement(hwnd, &placement)) return std::nullopt;
    // Window placement speaks workspace coordinates (the work area's, which
    // differ from the screen's with a taskbar on the top or left): the table
    // goes to the top-left corner of the work area, as a user expects.
    const RECT& normal = placement.rcNormalPosition;
    return WindowRect{normal.left, normal.top, normal.right, normal.bottom};
}

std::optional<WindowRect> Win32Desktop::ClientArea(WindowId window) {
    const auto outer = GetWindowPlacement(window);
    if (!outer) return std::nullopt;
    // The client area's offset in the window, in screen pixels, which holds
    // in the workspace coordinates of the placement too.
    const HWND hwnd = ToHwnd(window);
    RECT frame{}, client{};
    POINT origin{0, 0};
    if (!::GetWindowRect(hwnd, &frame) || !::GetClientRect(hwnd, &client) ||
        !::ClientToScreen(hwnd, &origin))
        return std::nullopt;
    const int left = outer->left + (origin.x - frame.left);
    const int top = outer->top + (origin.y - frame.top);
    return WindowRect{left, top, left + client.right, top + client.bottom};
}

std::optional<WindowRect> Win32Desktop::WorkArea() {
    // Workspace coordinates start at the work area's corner.
    RECT work{};
    if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return std::nullopt;
    return WindowRect{0, 0, work.right - work.left, work.bottom - work.top};
}

bool Win32Desktop::SetWindowPlacement(WindowId window, const WindowRect& rect) {
    if (window == kNoWindow || rect.Width() <= 0 || rect.Height() <= 0) return false;
    const HWND hwnd = ToHwnd(window);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (!::GetWindowPlacement(hwnd, &placement)) return false;
    placement.rcNormalPosition = {rect.left, rect.top, rect.right, rect.bottom};
    // Shown as it is, without taking the focus from the player's client.
    placement.showCmd = CurrentShowCommand(hwnd);
    // Asynchronous, so a client that does not answer cannot stall us; the
    // minimized position is kept as read.
    placement.flags = WPF_SETMINPOSITION | WPF_ASYNCWINDOWPLACEMENT;
    if (::SetWindowPlacement(hwnd, &placement)) return true;

    // Wine sets no placement of another process's window; one in its normal
    // state can still be moved, in screen coordinates.
    if (!::IsWindow(hwnd) || ::IsIconic(hwnd) || ::IsZoomed(hwnd)) return false;
    return ::SetWindowPos(hwnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                          SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS) !=
           FALSE;
}

int Win32Desktop::GdiObjectsHeld() const {
    return impl_->gdiHeld;
}

void Win32Desktop::SetCaptureHookForTest(std::function<void()> hook) {
    impl_->captureHook = std::move(hook);
}

// Coordinates are the window's own client pixels: the program is per-monitor
// DPI aware, so no scaling stands between them and the screen.
bool Win32Desktop::OpenContext(WindowId window) {
    Impl& d = *impl_;
    const HWND hwnd = ToHwnd(window);
    if (!::IsWindow(hwnd)) return false;
    auto it = d.contexts.find(window);
    if (it == d.contexts.end()) {
        HDC dc = d.TakeWindowDc(hwnd);
        if (!dc) return false;
        it = d.contexts.emplace(window, Impl::Context{dc, 0}).first;
    }
    ++it->second.users;
    return true;
}

void Win32Desktop::CloseContext(WindowId window) {
    Impl& d = *impl_;
    auto it = d.contexts.find(window);
    if (it == d.contexts.end() || --it->second.users > 0) return;
    d.ReleaseWindowDc(ToHwnd(window), it->second.dc);
    d.contexts.erase(it);
}

std::int32_t Win32Desktop::ReadPixel(WindowId window, int x, int y) {
    Impl& d = *impl_;
    auto it = d.contexts.find(window);
    const HWND hwnd = ToHwnd(window);
    if (it == d.contexts.end() || !Impl::Readable(hwnd, x, y, 1, 1)) return CLR_INVALID;
    const COLORREF colour = ::GetPixel(it->second.dc, x, y);
    // Gone while it was read: the answer is not its pixel.
    if (!::IsWindow(hwnd)) return CLR_INVALID;
    // 0x00BBGGRR already; GDI's CLR_INVALID becomes ours.
    return static_cast<std::int32_t>(colour);
}

std::optional<RgbImage> Win32Desktop::ReadRect(WindowId window, int x, int y, int w, int h) {
    Impl& d = *impl_;
    auto it = d.contexts.find(window);
    const HWND hwnd = ToHwnd(window);
    if (it == d.contexts.end() || !Impl::Readable(hwnd, x, y, w, h)) return std::nullopt;
    const HDC source = it->second.dc;

    CaptureTarget target(d.gdiHeld, source, w, h);
    if (!target.Ready()) return std::nullopt;
    if (d.captureHook) d.captureHook();
    if (!::BitBlt(target.Dc(), 0, 0, w, h, source, x, y, SRCCOPY)) return std::nullopt;
    ::GdiFlush();
    // Gone while it was copied: what came is not its picture.
    if (!::IsWindow(hwnd)) return std::nullopt;

    RgbImage picture(w, h);
    const std::uint32_t* bits = target.Bits();
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = bits[i] & 0xFFFFFF;
    return picture;
}

} // namespace quorvel::platform
