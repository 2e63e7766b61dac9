// quorvel-window-ops.exe: what another program on a Windows desktop may do to
// a window, one operation a run, for the fault campaign under Wine. Windows
// are named by their handle in hex ("0x30048"), as the demo table prints it.
//
//   windows CLASS          one line per top-level window of that class:
//                          "0x<handle> <visible 0|1> <title>"
//   rect H                 its outer rectangle: "X Y WIDTH HEIGHT"
//   hide H | show H        ShowWindow SW_HIDE / SW_SHOWNOACTIVATE
//   minimize H | restore H ShowWindow SW_SHOWMINNOACTIVE / SW_SHOWNOACTIVATE
//   size H W HEIGHT        the outer size, the position kept
//   move H X Y             the outer position, the size kept
//   frame H off|on         caption and border taken away, or given back
//   close H                WM_CLOSE, as the close box sends it
//   command H ID           WM_COMMAND ID (1 presses a dialog's OK)
//
// Exit status: 0 done, 3 no such window, 2 bad arguments.
#include "platform/win32_utf16.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Where "frame off" keeps the style it took away, for "frame on".
constexpr wchar_t kSavedStyle[] = L"QuorvelFaultsSavedStyle";

bool Number(const char* text, long long& value) {
    char* end = nullptr;
    value = std::strtoll(text, &end, 0);
    return end && end != text && *end == '\0';
}

struct Listing {
    std::wstring className;
    std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND window, LPARAM param) {
    auto* listing = reinterpret_cast<Listing*>(param);
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    if (listing->className == name) listing->found.push_back(window);
    return TRUE;
}

int Usage() {
    std::fputs("usage: quorvel-window-ops windows CLASS | rect|hide|show|minimize|restore|close H |"
               " size H W HEIGHT | move H X Y | frame H off|on | command H ID\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc < 3) return Usage();
    const std::string op = argv[1];
    if (op == "windows") {
        Listing listing{quorvel::Widen(argv[2]), {}};
        EnumWindows(Collect, reinterpret_cast<LPARAM>(&listing));
        for (HWND w : listing.found) {
            wchar_t title[512] = {};
            GetWindowTextW(w, title, 512);
            std::printf("0x%llx %d %s\n",
                        static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(w)),
                        IsWindowVisible(w) ? 1 : 0, quorvel::Narrow(title).c_str());
        }
        return 0;
    }

    long long handle = 0;
    if (!Number(argv[2], handle)) return Usage();
    HWND w = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
    if (!IsWindow(w)) return 3;
    auto args = [&](int n) { return argc == 3 + n; };
    constexpr UINT kKeep = SWP_NOZORDER | SWP_NOACTIVATE;
    bool done = false;
    if (op == "rect" && args(0)) {
        RECT r{};
        done = GetWindowRect(w, &r);
        if (done)
            std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
    } else if (op == "hide" && args(0)) {
        ShowWindow(w, SW_HIDE);
        done = true;
    } else if ((op == "show" || op == "restore") && args(0)) {
        ShowWindow(w, SW_SHOWNOACTIVATE);
        done = true;
    } else if (op == "minimize" && args(0)) {
        ShowWindow(w, SW_SHOWMINNOACTIVE);
        done = true;
    } else if ((op == "size" || op == "move") && args(2)) {
        long long a = 0, b = 0;
        if (!Number(argv[3], a) || !Number(argv[4], b)) return Usage();
        const int x = static_cast<int>(a), y = static_cast<int>(b);
        done = op == "size" ? SetWindowPos(w, nullptr, 0, 0, x, y, kKeep | SWP_NOMOVE)
                            : SetWindowPos(w, nullptr, x, y, 0, 0, kKeep | SWP_NOSIZE);
    } else if (op == "frame" && args(1)) {
        const std::string how = argv[3];
        const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
        constexpr LONG_PTR kFrame = WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME;
        if (how == "off") {
            SetPropW(w, kSavedStyle, reinterpret_cast<HANDLE>(style & kFrame));
            SetWindowLongPtrW(w, GWL_STYLE, style & ~kFrame);
        } else if (how == "on") {
            const auto saved = reinterpret_cast<LONG_PTR>(RemovePropW(w, kSavedStyle));
            SetWindowLongPtrW(w, GWL_STYLE, style | (saved ? saved : WS_CAPTION));
        } else {
            return Usage();
        }
        done = SetWindowPos(w, nullptr, 0, 0, 0, 0,
                            kKeep | SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
    } else if (op == "close" && args(0)) {
        done = PostMessageW(w, WM_CLOSE, 0, 0);
    } else if (op == "command" && args(1)) {
        long long id = 0;
        if (!Number(argv[3], id)) return Usage();
        done = PostMessageW(w, WM_COMMAND, static_cast<WPARAM>(id), 0);
    } else {
        return Usage();
    }
    if (!IsWindow(w)) return 3;
    return done ? 0 : 1;
}
