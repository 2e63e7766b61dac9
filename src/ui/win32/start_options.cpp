/*
 * Reads the start options from the command line: CommandLineArguments splits this process's line
 * and drops the program's name, and ParseStartOptions turns each --opponents value into a count,
 * stopping at the first value it refuses.
 */
#include "start_options.h"

#include "windows_api.h"

#include <shellapi.h>

#include "equity.h"
#include "platform/win32_utf16.h"

namespace quorvel {

StartOptions ParseStartOptions(std::span<const std::wstring> args) {
    StartOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != L"--opponents") continue;
        // With nothing after it, --opponents passes an empty text on; the ++i keeps its value from
        // being read again as an option.
        const std::string value = i + 1 < args.size() ? Narrow(args[++i]) : "";
        options.opponents = OpponentsFromText(value);
        if (!options.opponents) {
            options.error = BadOpponentsMessage(value);
            return options;
        }
    }
    return options;
}

std::vector<std::wstring> CommandLineArguments() {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> args;
    if (!argv) return args;
    for (int i = 1; i < count; ++i) args.emplace_back(argv[i]);
    LocalFree(argv);
    return args;
}

} // namespace quorvel
