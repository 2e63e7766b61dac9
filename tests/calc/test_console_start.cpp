// When quorvel-calc keeps its console open: only when it was double-clicked.
#include <gtest/gtest.h>

#include "console_start.h"

namespace quorvel {
namespace {

TEST(ConsoleStart, OnlyADoubleClickWithoutArgumentsWaitsForAKey) {
    struct Case {
        const char* start;
        ConsoleStart console;
        bool waits;
    };
    // Only the first row expects a wait; every other row changes one or more of its four
    // ConsoleStart values, and its label names the start that set describes.
    const Case cases[] = {
        {"double-clicked", {1, 0, true, true}, true},
        {"from a command prompt", {2, 0, true, true}, false},
        {"from a script in a prompt", {3, 0, true, true}, false},
        {"double-clicked shortcut with cards", {1, 2, true, true}, false},
        {"from a windowed program, output piped", {1, 0, true, false}, false},
        {"input from a file", {1, 0, false, true}, false},
        {"without a console (a test under Wine)", {0, 0, false, false}, false},
    };
    // The label goes out with a failure, so the start that broke is named.
    for (const Case& c : cases) EXPECT_EQ(ShowsUsageAndWaits(c.console), c.waits) << c.start;
}

} // namespace
} // namespace quorvel
