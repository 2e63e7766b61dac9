// What the windows need of the Windows session: pixel sizes at the window's
// DPI, fonts by pixel height with stand-ins for missing faces, and addresses
// opened with the user's programs.
#pragma once

#include "windows_api.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace quorvel {

// The layout is drawn in pixels at 96 DPI.
inline constexpr int kDesignDpi = 96;

inline int Scale(int value, int dpi) {
    return MulDiv(value, dpi, kDesignDpi);
}

// The DPI a window is drawn at; 96 when Windows does not tell.
int WindowDpi(HWND window);
// The outer size of a window of this style whose client area is width x height.
SIZE OuterSize(int width, int height, DWORD style, DWORD exStyle, int dpi);
// Top-left corner that centres a window of this size on the work area of the
// monitor it would mostly lie on (the primary one for a new window).
POINT CentredOnWorkArea(HWND window, SIZE size);

struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;

// A font whose characters (the em, not the cell) are pixels high at 96 DPI,
// drawn with ClearType smoothing. A face that is not installed, as under Wine,
// is replaced by one of close metrics: Liberation Sans for Arial, MS Sans Serif
// and Tahoma, DejaVu Sans for Verdana.
UniqueFont PixelFont(std::wstring_view face, int pixels, bool bold, int dpi);
// The installed face that PixelFont uses for face.
std::wstring InstalledFace(std::wstring_view face);

// Opens a web address, a mailto: link or a file URL with the user's program
// (ShellExecuteW "open"). Failure is silent; the result says whether it started.
bool OpenUrl(HWND owner, const std::wstring& url);
// Replaces the opener (tests record the addresses); an empty one restores ShellExecuteW.
using UrlOpener = std::function<bool(const std::wstring& url)>;
void SetUrlOpener(UrlOpener opener);

// file:///C:/path/name#fragment, the ASCII characters that a URL cannot carry
// as they are percent-encoded.
std::wstring FileUrl(std::wstring_view path, std::wstring_view fragment);
// The folder of this program's executable, with its trailing backslash.
std::wstring ExecutableFolder();

} // namespace quorvel
