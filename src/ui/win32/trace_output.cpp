#include "trace_output.h"

#include "windows_api.h"

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/win32_utf16.h"
#include "tracker/trace.h"

namespace quorvel {

namespace {

void ToDebugger(std::string_view text) {
    const std::wstring wide = Widen(text);
    OutputDebugStringW(wide.c_str());
}

// A handle the program was given: a file, a pipe or a console it is attached to.
bool Usable(HANDLE handle) {
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

void RouteTraceOutput() {
    const HANDLE given = GetStdHandle(STD_ERROR_HANDLE);
    if (Usable(given)) {
        // A window program's C runtime may not have opened descriptor 2 on it.
        const intptr_t current = _get_osfhandle(_fileno(stderr));
        if (current == -1 || current == -2) {
            const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(given), _O_WRONLY);
            if (fd >= 0 && fd != _fileno(stderr)) {
                _dup2(fd, _fileno(stderr));
                _close(fd);
            }
        }
    } else if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        FILE* reopened = nullptr;
        freopen_s(&reopened, "CONOUT$", "w", stderr);
    }
    _setmode(_fileno(stderr), _O_BINARY);
    SetTraceMirror(&ToDebugger);
}

} // namespace quorvel
