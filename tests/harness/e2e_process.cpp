/*
 * Runs child programs for end-to-end tests and records their stdout and stderr as timestamped
 * lines. Process forks and execs a child with both outputs on pipes, and it starts one reader
 * thread per pipe that appends complete lines to a mutex-guarded LineLog. Stop sends SIGTERM,
 * escalates to SIGKILL after the grace period, lets the readers drain to EOF, and then joins them.
 * Xvfb starts a virtual X server and reads its display number from a pipe passed as fd 3.
 * RunCommand runs one command to completion, and PollUntil is the shared 10 ms wait loop.
 */
#include "e2e_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace quorvel::e2e {

using namespace std::chrono_literals;

void LineLog::Add(std::string text) {
    // The timestamp is taken before locking, so waiting on the mutex does not delay it.
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    lines_.push_back({now, std::move(text)});
}

void LineLog::Close() {
    std::lock_guard lock(mutex_);
    // Only the first Close records a time; later calls keep it.
    if (!closedAt_) closedAt_ = Clock::now();
}

std::vector<Line> LineLog::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<Line> LineLog::LinesFrom(std::size_t first) const {
    std::lock_guard lock(mutex_);
    // An index at or past the end yields an empty vector rather than an error.
    if (first >= lines_.size()) return {};
    return {lines_.begin() + static_cast<std::ptrdiff_t>(first), lines_.end()};
}

bool LineLog::Closed() const {
    std::lock_guard lock(mutex_);
    return closedAt_.has_value();
}

std::optional<Clock::time_point> LineLog::ClosedAt() const {
    std::lock_guard lock(mutex_);
    return closedAt_;
}

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& remove,
                                          const std::vector<std::string>& add) {
    // The name is the text before the first '='; an entry with no '=' is its own name.
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        const std::string name = nameOf(entry);
        // An inherited variable that also appears in add is dropped, so add's value wins: with
        // DISPLAY=:0 inherited and DISPLAY=:5 in add, only DISPLAY=:5 remains, at the end.
        const bool replaced = std::any_of(add.begin(), add.end(),
                                          [&](const std::string& a) { return nameOf(a) == name; });
        if (replaced || std::find(remove.begin(), remove.end(), name) != remove.end()) continue;
        env.push_back(entry);
    }
    env.insert(env.end(), add.begin(), add.end());
    return env;
}

namespace {

// The program's path as execve wants it: argv0 itself when it names a path,
// else the first match in PATH. Done before fork: the child may not allocate.
std::string ResolveProgram(const std::string& argv0) {
    if (argv0.find('/') != std::string::npos) return argv0;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The `<=` bound also tries the entry after the last colon, and empty entries mean the current
    // directory: "/a::/b" tries /a, then ., then /b.
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + argv0;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    // With no match, execve gets the bare name and fails, so the child reports "exec failed" and
    // exits with 127.
    return argv0;
}

} // namespace

Process::Process(std::string name, const std::vector<std::string>& argv,
                 const std::vector<std::string>& env, int passFd)
    : name_(std::move(name)) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return;
    }
    // An empty argv throws here, before any pipe is handed to a child.
    const std::string program = ResolveProgram(argv.at(0));
    std::vector<char*> args, envp;
    // These pointers borrow argv's and env's strings and are built before fork, so the child only
    // passes them to execve.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const pid_t parent = getpid();

    pid_ = fork();
    if (pid_ == 0) {
        // A test that crashes or is killed takes its windows with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, the child has been reparented and would
        // never get the death signal, so it quits.
        if (getppid() != parent) _exit(127);
        setpgid(0, 0);
        const int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0) dup2(devnull, 0);
        // dup2 clears close-on-exec on the new descriptor, so fds 0 to 2 survive execve while the
        // original pipe ends close.
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (passFd >= 0) {
            // dup2 onto the same descriptor changes nothing, so when passFd is already 3 its
            // close-on-exec flag is cleared by hand.
            if (passFd == 3)
                fcntl(3, F_SETFD, 0);
            else
                dup2(passFd, 3);
        }
        execve(program.c_str(), args.data(), envp.data());
        const char msg[] = "exec failed\n";
        [[maybe_unused]] auto n = write(2, msg, sizeof msg - 1);
        _exit(127);
    }
    // The parent drops its write ends so the readers see EOF once the child side closes them.
    close(out[1]);
    close(err[1]);
    if (pid_ < 0) {
        close(out[0]);
        close(err[0]);
        return;
    }
    // Each reader owns its read end and closes it on exit.
    outThread_ = std::thread([this, fd = out[0]] { Reader(fd, out_); });
    errThread_ = std::thread([this, fd = err[0]] { Reader(fd, err_); });
}

Process::~Process() {
    Stop();
}

void Process::Reader(int fd, LineLog& log) {
    std::string pending;
    char buffer[8192];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, 100);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            // stop_ is only checked after an idle 100 ms poll, so a pipe that keeps delivering
            // data is read until EOF.
            if (stop_) break;
            continue;
        }
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes means EOF; any other read error also ends the reader.
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t nl;
        // Only complete lines are logged, without their '\n': "ab\ncd" adds "ab" and keeps "cd"
        // pending.
        while ((nl = pending.find('\n')) != std::string::npos) {
            log.Add(pending.substr(0, nl));
            pending.erase(0, nl + 1);
        }
    }
    // Trailing text with no newline becomes the last line before the log is closed.
    if (!pending.empty()) log.Add(pending);
    log.Close();
    close(fd);
}

void Process::Signal(int sig) {
    // No signal is sent once the child is reaped, because its pid may then belong to another
    // process.
    if (pid_ > 0 && !exitedAt_) kill(pid_, sig);
}

bool Process::Exited() {
    if (pid_ <= 0) return true;
    if (exitedAt_) return true;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    // ECHILD means the child is already reaped; it counts as exited, with status left at 0.
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
        status_ = status;
        exitedAt_ = Clock::now();
        return true;
    }
    return false;
}

bool Process::WaitExit(Clock::duration timeout) {
    return PollUntil(Clock::now() + timeout, [this] { return Exited(); });
}

void Process::Stop(Clock::duration grace) {
    if (pid_ > 0 && !Exited()) {
        kill(pid_, SIGTERM);
        if (!WaitExit(grace)) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
            status_ = status;
            exitedAt_ = Clock::now();
        }
    }
    // Let the readers take what was written before the end.
    PollUntil(Clock::now() + 500ms, [this] { return out_.Closed() && err_.Closed(); });
    stop_ = true;
    if (outThread_.joinable()) outThread_.join();
    if (errThread_.joinable()) errThread_.join();
}

Xvfb::Xvfb() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    // The server is started without DISPLAY and XAUTHORITY from the test's environment.
    const auto env = ChildEnvironment({"DISPLAY", "XAUTHORITY"}, {});
    server_ = std::make_unique<Process>("Xvfb",
                                        std::vector<std::string>{"Xvfb", "-displayfd", "3",
                                                                 "-screen", "0", "1280x1024x24",
                                                                 "-nolisten", "tcp", "-noreset"},
                                        env, fds[1]);
    // Closing the parent's copy lets read report EOF if the server exits without writing.
    close(fds[1]);
    // The server writes its display number once it accepts clients.
    std::string number;
    const auto deadline = Clock::now() + 15s;
    while (Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            // If the server has exited, the loop gives up and display_ stays empty.
            if (server_->Exited()) break;
            continue;
        }
        char c;
        const ssize_t n = read(fds[0], &c, 1);
        if (n <= 0) break;
        if (c == '\n') {
            // Digits read up to the newline form the display: "99\n" gives ":99".
            display_ = ":" + number;
            break;
        }
        number.push_back(c);
    }
    close(fds[0]);
}

Xvfb::~Xvfb() {
    if (server_) server_->Stop();
}

CommandResult RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         Clock::duration timeout) {
    CommandResult result;
    Process p(argv.at(0), argv, env);
    if (!p.Started()) return result;
    const bool ended = p.WaitExit(timeout);
    p.Stop();
    // exitCode is only set for a normal exit within the timeout; a timed-out or signalled child
    // leaves the default.
    if (ended && WIFEXITED(p.ExitStatus())) result.exitCode = WEXITSTATUS(p.ExitStatus());
    for (const auto& l : p.Out().Lines()) result.out += l.text + "\n";
    for (const auto& l : p.Err().Lines()) result.err += l.text + "\n";
    return result;
}

// done is checked before the deadline, so a condition that holds at expiry still returns true.
bool PollUntil(Clock::time_point deadline, const std::function<bool()>& done) {
    for (;;) {
        if (done()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
}

} // namespace quorvel::e2e
