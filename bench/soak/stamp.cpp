// quorvel-soak-stamp: copies standard input to standard output with each line
// prefixed by the time it was read, in seconds since the epoch with
// microseconds ("1718000000.123456 "). Quorvel's trace carries no times of
// its own; the soak run times a cards pass from these. Reads whole buffers
// and does little else, so that a line is stamped as soon as it is written.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

std::string Now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%06ld ", static_cast<long long>(ts.tv_sec),
                  ts.tv_nsec / 1000);
    return text;
}

} // namespace

int main() {
    std::string pending, out;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(0, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const std::string stamp = Now();
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t start = 0, nl;
        out.clear();
        while ((nl = pending.find('\n', start)) != std::string::npos) {
            out += stamp;
            out.append(pending, start, nl - start + 1);
            start = nl + 1;
        }
        pending.erase(0, start);
        if (!out.empty()) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            std::fflush(stdout);
        }
    }
    if (!pending.empty()) std::printf("%s%s\n", Now().c_str(), pending.c_str());
    return 0;
}
