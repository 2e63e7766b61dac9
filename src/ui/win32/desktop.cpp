/*
 * Fits the windows to the session. DPI is read through the per-monitor user32 calls when they
 * exist and from the screen otherwise, and is used to size a window's frame and to centre it on a
 * monitor's work area. Fonts are created by pixel height, with a cached check that the face is
 * installed and a fallback face if it is not. Addresses open through the shell or a replaceable
 * opener; FileUrl and ExecutableFolder build file paths and URLs for them.
 */
#include "desktop.h"

#include <shellapi.h>

#include <array>
#include <map>
#include <utility>

namespace quorvel {

namespace {

// Per-monitor DPI calls appeared in Windows 10; looked up so that the program
// still starts on older systems.
template <typename Function> Function User32Function(const char* name) {
    // GetModuleHandleW takes no reference. A null result here makes every caller fall back to the
    // older calls.
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) return nullptr;
    // The cast goes through a plain function pointer to avoid warnings about casting between
    // unrelated function types; a missing export gives nullptr.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

// Any match is enough: it marks found and returns 0, which stops the enumeration.
int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FaceInstalled(std::wstring_view face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    // copy writes no terminator: the zeroed LOGFONTW supplies it, and LF_FACESIZE - 1 keeps room
    // for it, cutting longer names at 31 characters.
    face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    const HDC screen = GetDC(nullptr);
    // Given a face name, the enumeration covers only that face, so the callback runs only if the
    // face is installed.
    EnumFontFamiliesExW(screen, &wanted, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

UrlOpener& Opener() {
    // Constructed on first use; while it is empty, the shell opens addresses.
    static UrlOpener opener;
    return opener;
}

} // namespace

int WindowDpi(HWND window) {
    // Looked up once per process.
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (window && getDpiForWindow) {
        // GetDpiForWindow returns 0 for an invalid window, which falls through to the screen's
        // DPI.
        if (const UINT dpi = getDpiForWindow(window)) return static_cast<int>(dpi);
    }
    const HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : kDesignDpi;
    if (screen) ReleaseDC(nullptr, screen);
    // A zero or negative reading becomes 96, so Scale never multiplies by 0.
    return dpi > 0 ? dpi : kDesignDpi;
}

SIZE OuterSize(int width, int height, DWORD style, DWORD exStyle, int dpi) {
    static const auto adjustForDpi =
        User32Function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    RECT rect{0, 0, width, height};
    // If the DPI-aware call is missing or fails, the older call sizes the frame at the system DPI;
    // FALSE means no menu.
    if (!adjustForDpi || !adjustForDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi)))
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

POINT CentredOnWorkArea(HWND window, SIZE size) {
    const HMONITOR monitor = window ? MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY)
                                    : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    const RECT& area = info.rcWork;
    // For a work area of 1920 x 1040 at (0, 0) and a 405 x 366 window, this gives (757, 337). A
    // window larger than the area gets a negative offset.
    return POINT{area.left + (area.right - area.left - size.cx) / 2,
                 area.top + (area.bottom - area.top - size.cy) / 2};
}

std::wstring InstalledFace(std::wstring_view face) {
    // Remembers each answer for the process's life; std::less<> lets a string_view be looked up
    // without building a wstring.
    static std::map<std::wstring, std::wstring, std::less<>> known;
    if (const auto it = known.find(face); it != known.end()) return it->second;
    static const std::map<std::wstring_view, std::array<std::wstring_view, 3>> standIns = {
        {L"Arial", {L"Liberation Sans", L"Arimo", L"DejaVu Sans"}},
        {L"MS Sans Serif", {L"Liberation Sans", L"Arimo", L"DejaVu Sans"}},
        {L"Tahoma", {L"Liberation Sans", L"Arimo", L"DejaVu Sans"}},
        {L"Verdana", {L"DejaVu Sans", L"Liberation Sans", L"Arimo"}},
    };
    std::wstring chosen(face);
    if (!FaceInstalled(face)) {
        if (const auto it = standIns.find(face); it != standIns.end()) {
            for (const std::wstring_view standIn : it->second) {
                if (FaceInstalled(standIn)) {
                    chosen = standIn;
                    break;
                }
            }
        }
    }
    // Cached even when unchanged, so the fonts are enumerated at most once per face.
    known.emplace(std::wstring(face), chosen);
    return chosen;
}

UniqueFont PixelFont(std::wstring_view face, int pixels, bool bold, int dpi) {
    // At 120 DPI a 27-pixel font asks for a height of -34, since MulDiv rounds 33.75 up.
    const std::wstring installed = InstalledFace(face);
    // A negative height asks for the character height rather than the cell's.
    // ClearType, as Windows draws its own programs' text out of the box: the
    // default quality follows a system setting that Wine leaves off, and gives
    // 1-bit glyphs at these sizes.
    return UniqueFont(CreateFontW(-Scale(pixels, dpi), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE,
                                  FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, VARIABLE_PITCH | FF_SWISS,
                                  installed.c_str()));
}

bool OpenUrl(HWND owner, const std::wstring& url) {
    // An installed opener takes every address; ShellExecuteW is used only while none is set.
    if (Opener()) return Opener()(url);
    const HINSTANCE result =
        ShellExecuteW(owner, L"open", url.c_str(), L"", nullptr, SW_SHOWNORMAL);
    // ShellExecuteW returns a value above 32 on success and an error code at or below 32
    // otherwise.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

void SetUrlOpener(UrlOpener opener) {
    Opener() = std::move(opener);
}

std::wstring FileUrl(std::wstring_view path, std::wstring_view fragment) {
    std::wstring slashed(path);
    for (wchar_t& ch : slashed)
        if (ch == L'\\') ch = L'/';
    // A share (\\server\share) keeps its server as the URL's host.
    const bool share = slashed.rfind(L"//", 0) == 0;
    std::wstring url = share ? L"file:" : L"file:///";
    static const std::wstring_view kept = L"-._~/:!$&'()*+,;=@";
    static const wchar_t hex[] = L"0123456789ABCDEF";
    for (const wchar_t ch : slashed) {
        const bool plain = (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') ||
                           (ch >= L'0' && ch <= L'9') || kept.find(ch) != std::wstring_view::npos;
        // Letters beyond ASCII stay as they are: the shell reads an escape as
        // one character of the ANSI code page, not as UTF-8.
        if (plain || ch > 0x7F) {
            url += ch;
        } else {
            url += L'%';
            // Only ASCII reaches here, so two hex digits suffice: a space (0x20) gives %20 and #
            // gives %23.
            url += hex[(ch >> 4) & 15];
            url += hex[ch & 15];
        }
    }
    // The fragment is appended as given, without encoding.
    if (!fragment.empty()) url.append(L"#").append(fragment);
    return url;
}

std::wstring ExecutableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    // Keeps everything up to and including the last separator; a path with none gives an empty
    // string.
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

} // namespace quorvel
