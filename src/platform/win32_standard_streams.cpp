/*
 * At startup, gives each of stdin, stdout and stderr the null device when the process has no
 * usable handle for it, so later reads and writes have a valid target.
 */
#include "standard_streams.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace quorvel::platform {

void OpenClosedStandardStreams() {
    const struct {
        DWORD which;
        FILE* stream;
        const char* mode;
    } streams[] = {{STD_INPUT_HANDLE, stdin, "r"},
                   {STD_OUTPUT_HANDLE, stdout, "w"},
                   {STD_ERROR_HANDLE, stderr, "w"}};
    for (const auto& s : streams) {
        const HANDLE handle = GetStdHandle(s.which);
        // A null or invalid handle means no stream was inherited; existing handles are left alone.
        if (handle && handle != INVALID_HANDLE_VALUE) continue;
        const HANDLE null =
            CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        if (null == INVALID_HANDLE_VALUE) continue;
        SetStdHandle(s.which, null);
        FILE* reopened = nullptr;
        // The C runtime stream is reopened as well, since it does not follow SetStdHandle.
        freopen_s(&reopened, "NUL", s.mode, s.stream);
    }
}

} // namespace quorvel::platform
