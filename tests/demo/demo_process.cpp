/*
 * Starts the demo table program as a child with posix_spawn, with its stdout on a pipe, and reads
 * that output line by line under deadlines. ReadLine keeps partial output in buffer_ and appends
 * every whole line to lines_. WaitFor and Wait both read through ReadLine. Wait also reaps the
 * child and sets exited_, which the destructor checks before it sends SIGTERM and then SIGKILL.
 */
#include "demo_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace quorvel::test {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until deadline, clamped at 0 so poll gets a zero timeout, which returns at
// once, instead of a negative one, which waits forever.
int MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

DemoProcess::DemoProcess(const std::vector<std::string>& args,
                         const std::vector<std::string>& env) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Keyed by the text before '=', so a later entry with the same name replaces an earlier
        // one, and std::map hands envp over in name order.
        vars[entry.substr(0, entry.find('='))] = entry;
    }
    for (const auto& entry : env) vars[entry.substr(0, entry.find('='))] = entry;
    std::vector<char*> envp;
    for (auto& [name, entry] : vars) envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::vector<std::string> argStore = {QUORVEL_DEMO_TABLE};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    // O_CLOEXEC keeps both ends out of the child; only the dup2 onto stdout reaches it, because
    // dup2 clears that flag on the new descriptor.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's write end lets read return 0 once the child's copy is gone, which is
    // how ReadLine sees end of output.
    close(fds[1]);
    out_ = fds[0];
    if (rc != 0) {
        close(out_);
        throw std::runtime_error(std::string("cannot start the demo table: ") + strerror(rc));
    }
}

DemoProcess::~DemoProcess() {
    if (!exited_ && pid_ > 0) {
        kill(pid_, SIGTERM);
        // Wait also returns -1 when the child died from a signal, so exited_ decides whether it
        // still needs SIGKILL and a blocking reap.
        if (Wait(5000) == -1 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    if (out_ >= 0) close(out_);
}

std::optional<std::string> DemoProcess::ReadLine(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (const auto end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            lines_.push_back(line);
            return line;
        }
        pollfd p{out_, POLLIN, 0};
        // A timeout or poll error ends the call with no line; bytes already buffered stay for the
        // next call.
        if (poll(&p, 1, MsLeft(deadline)) <= 0) return std::nullopt;
        char chunk[4096];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> DemoProcess::WaitFor(const std::string& prefix, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // One deadline covers every line read, so lines that don't match can't stretch the wait past
    // timeoutMs; rfind at position 0 is a starts-with test.
    while (auto line = ReadLine(MsLeft(deadline)))
        if (line->rfind(prefix, 0) == 0) return line;
    return std::nullopt;
}

int DemoProcess::Wait(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            exited_ = true;
            // What it wrote just before it ended is still in the pipe.
            while (ReadLine(0)) {
            }
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (r < 0 || MsLeft(deadline) == 0) return -1;
        // Keep the pipe drained so the child never blocks on a full pipe.
        while (ReadLine(0)) {
        }
        // Polling with WNOHANG every 20 ms means Wait(0) checks once and returns.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace quorvel::test
