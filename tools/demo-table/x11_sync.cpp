#include "x11_sync.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

namespace quorvel::demo {

void SyncWithDisplay() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11) return;
    // Qt draws through xcb on the same connection, so one round trip covers it.
    if (Display* display = x11->display()) XSync(display, False);
}

} // namespace quorvel::demo
