/*
 * For each platform, puts the null device behind each of the three standard streams that is
 * closed. On Windows a stream counts as closed when its standard handle is null or invalid; both
 * the handle and the C stream are then pointed at NUL. On POSIX a descriptor counts as closed only
 * when fcntl fails with EBADF, and /dev/null is placed on that number.
 */
#include "standard_streams.h"

#ifdef _WIN32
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
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quorvel::platform {

#ifdef _WIN32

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
        // Streams that are already open are left as they are.
        if (handle && handle != INVALID_HANDLE_VALUE) continue;
        const HANDLE null =
            CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        if (null == INVALID_HANDLE_VALUE) continue;
        // The Win32 standard handle and the C stream are separate, so each is set: SetStdHandle
        // for API callers and freopen_s for stdio.
        SetStdHandle(s.which, null);
        FILE* reopened = nullptr;
        freopen_s(&reopened, "NUL", s.mode, s.stream);
    }
}

#else

void OpenClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        // Any failure other than EBADF leaves the descriptor alone.
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor: this one, as those below it are open.
        const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        // open normally lands on fd itself; dup2 is needed only when it lands elsewhere. If open
        // fails, the descriptor stays closed.
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

#endif

} // namespace quorvel::platform
