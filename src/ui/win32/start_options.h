// The program's command line: --opponents N, how many random opponents the
// equity figure counts at start.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvel {

struct StartOptions {
    // 1..kMaxOpponents when given.
    std::optional<int> opponents;
    // Why the command line was refused; empty when it was not.
    std::string error;
};

// The arguments after the program's name. Others than --opponents are passed
// over, as before it existed; the last --opponents counts.
StartOptions ParseStartOptions(std::span<const std::wstring> args);

// This process's arguments as CommandLineToArgvW splits them, without the
// program's name.
std::vector<std::wstring> CommandLineArguments();

} // namespace quorvel
