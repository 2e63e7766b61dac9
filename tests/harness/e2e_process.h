// Child processes for the end-to-end tests and the fault campaign: each output
// line is stamped when it arrives, so a test can tell what one program showed
// while another one showed something else. Children die with the test process.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quorvel::e2e {

using Clock = std::chrono::steady_clock;

struct Line {
    Clock::time_point time;
    std::string text;
};

// The lines of one output stream, in order of arrival.
class LineLog {
  public:
    void Add(std::string text);
    void Close();
    std::vector<Line> Lines() const;
    // The lines from number `first` on.
    std::vector<Line> LinesFrom(std::size_t first) const;
    bool Closed() const;
    // When the stream ended (the writer closed it or exited).
    std::optional<Clock::time_point> ClosedAt() const;

  private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    std::optional<Clock::time_point> closedAt_;
};

// The environment of this process with the named variables removed and the
// given "NAME=value" entries added.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& remove,
                                          const std::vector<std::string>& add);

class Process {
  public:
    // Starts argv[0] (searched in PATH) with exactly env. passFd, when not -1,
    // is handed to the child as descriptor 3.
    Process(std::string name, const std::vector<std::string>& argv,
            const std::vector<std::string>& env, int passFd = -1);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    const std::string& Name() const { return name_; }
    pid_t Pid() const { return pid_; }
    bool Started() const { return pid_ > 0; }
    LineLog& Out() { return out_; }
    LineLog& Err() { return err_; }
    const LineLog& Out() const { return out_; }
    const LineLog& Err() const { return err_; }

    void Signal(int sig);
    // True once the child has ended; its status is then in ExitStatus.
    bool Exited();
    std::optional<Clock::time_point> ExitedAt() const { return exitedAt_; }
    // The raw wait status.
    int ExitStatus() const { return status_; }
    // Waits up to timeout for the end; false if it still runs.
    bool WaitExit(Clock::duration timeout);
    // Ends the child (TERM, then KILL after grace) and reaps it.
    void Stop(Clock::duration grace = std::chrono::milliseconds(1500));

  private:
    void Reader(int fd, LineLog& log);

    std::string name_;
    pid_t pid_ = -1;
    int status_ = 0;
    std::optional<Clock::time_point> exitedAt_;
    LineLog out_, err_;
    std::atomic<bool> stop_{false};
    std::thread outThread_, errThread_;
};

// A private X server on a display number that it picks itself.
class Xvfb {
  public:
    Xvfb();
    ~Xvfb();
    bool Ready() const { return !display_.empty(); }
    // ":N", or empty when the server did not start.
    const std::string& Display() const { return display_; }
    Process* Server() { return server_.get(); }

  private:
    std::unique_ptr<Process> server_;
    std::string display_;
};

struct CommandResult {
    int exitCode = -1; // -1 after a signal or a timeout
    std::string out;
    std::string err;
};

// Runs a short command to its end (at most timeout) and collects its output.
CommandResult RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         Clock::duration timeout = std::chrono::seconds(10));

// Calls done every 10 ms until it returns true or the deadline passes; the
// result of the last call.
bool PollUntil(Clock::time_point deadline, const std::function<bool()>& done);

} // namespace quorvel::e2e
