// The Windows API as the front end includes it, without the macros that would
// rename the desktop layer's names.
#pragma once

#include <windows.h>

// wingdi.h's CLR_INVALID hides the desktop layer's constant of the same value,
// and winuser.h's CreateDesktop (CreateDesktopW) its factory.
#undef CLR_INVALID
#undef CreateDesktop

namespace quorvel {

// The window procedure of a class whose objects each own one window: the
// object comes as CreateWindowExW's last argument, is kept in GWLP_USERDATA
// and gets every message through its Dispatch until the window is gone.
template <typename T>
LRESULT CALLBACK ObjectWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* created = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        created->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return self->Dispatch(message, wParam, lParam);
}

} // namespace quorvel
