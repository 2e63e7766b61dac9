#include "start_options.h"

#include "windows_api.h"

#include <shellapi.h>

#include <charconv>

#include "equity.h"
#include "platform/win32_utf16.h"

namespace quorvel {

StartOptions ParseStartOptions(std::span<const std::wstring> args) {
    StartOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != L"--opponents") continue;
        const std::string value = i + 1 < args.size() ? Narrow(args[++i]) : "";
        int n = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (error != std::errc() || end != value.data() + value.size() || n < 1 ||
            n > kMaxOpponents) {
            // The words of quorvel-calc's refusal.
            options.error =
                "--opponents takes a number of opponents from 1 to 9, not '" + value + "'";
            return options;
        }
        options.opponents = n;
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
