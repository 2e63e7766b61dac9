// quorvel-calc --follow: the calculator window's loop without the window.
#pragma once

#include <optional>

namespace quorvel {

// Attaches to a poker table as the window does (same loop, same rules, same
// timer periods) and prints one JSON line on standard output each time the
// window's texts change: the --json object with "stage" and "time" (seconds
// since start), with "equity" against `opponents` random hands when that is
// 1..9. Runs until SIGINT or SIGTERM, or for the given seconds.
// Returns the exit status: 0 when stopped, 1 when the table's card library
// cannot be loaded (the message goes to standard error), 2 without a display.
int RunFollow(std::optional<double> seconds, int opponents);

} // namespace quorvel
