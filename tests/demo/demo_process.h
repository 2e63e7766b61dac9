// Runs quorvel-demo-table as a child process and reads its stage lines.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvel::test {

class DemoProcess {
  public:
    // Starts the demo table with args; env entries ("NAME=value") are added to
    // this process's environment, replacing variables of the same name.
    explicit DemoProcess(const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {});
    ~DemoProcess();
    DemoProcess(const DemoProcess&) = delete;
    DemoProcess& operator=(const DemoProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // The next line of output, or nothing on end of output or after timeoutMs.
    std::optional<std::string> ReadLine(int timeoutMs);
    // Reads lines until one starts with prefix and returns it.
    std::optional<std::string> WaitFor(const std::string& prefix, int timeoutMs);
    // Waits for the exit; the exit code, or -1 on a signal or timeout.
    int Wait(int timeoutMs);
    // Every line read so far.
    const std::vector<std::string>& Lines() const { return lines_; }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
    std::vector<std::string> lines_;
    bool exited_ = false;
};

} // namespace quorvel::test
