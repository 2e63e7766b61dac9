// How quorvel-calc was started, as far as its console tells: double-clicked on
// Windows, it runs in a console of its own that closes as soon as it ends.
#pragma once

namespace quorvel {

struct ConsoleStart {
    int consoleProcesses = 0; // processes attached to its console, itself included; 0: none
    int arguments = 0;        // after the program's name
    bool inputIsConsole = false;
    bool outputIsConsole = false;
};

// True when the program should show its usage and wait for a key before its
// console closes: nothing given, and the console is its own and both ends of
// it. A prompt or a script shares its console; a pipe or a file is no console.
constexpr bool ShowsUsageAndWaits(const ConsoleStart& start) {
    return start.consoleProcesses == 1 && start.arguments == 0 && start.inputIsConsole &&
           start.outputIsConsole;
}

} // namespace quorvel
