/*
 * Reads what an X server holds of a window by running xwininfo, xprop and xdotool through
 * RunCommand and parsing the text they print. XTools builds its child environment once, with
 * DISPLAY set to its display and XAUTHORITY removed, and every method runs its commands with it.
 * WindowOfSize first runs one xdotool search and then one xwininfo per window found. A command
 * that exits nonzero gives nothing, an empty Names or false, and output lines that do not parse
 * are skipped.
 */
#include "e2e_x11.h"

#include <cstdlib>
#include <sstream>

#include "e2e_process.h"

namespace quorvel::e2e {

using namespace std::chrono_literals;

// Base 0 lets strtoul take both "0x2a00003" and "44040195". Empty text, and any text with a
// trailing character such as "12 " or "0x2a\r", gives 0.
WindowId ParseWindowId(const std::string& text) {
    if (text.empty()) return 0;
    char* end = nullptr;
    const unsigned long id = std::strtoul(text.c_str(), &end, 0);
    return end && *end == '\0' ? id : 0;
}

std::optional<std::string> XpropText(const std::string& output, const std::string& property) {
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // The "(" after the name keeps a search for "WM_NAME" from matching the "_NET_WM_NAME("
        // line, since the line must start with the whole prefix. Only the first matching line is
        // used.
        if (line.rfind(property + "(", 0) != 0) continue;
        const auto open = line.find(" = \"");
        // A line without ` = "`, or one not ending in a quote, gives nothing rather than a wrong
        // text.
        if (open == std::string::npos || line.back() != '"') return std::nullopt;
        // This skips the four characters ` = "` and drops the closing quote. For `WM_NAME(STRING)
        // = "ab"`, open is 15 and the size is 22, so the text starts at 19 and is 22 - 15 - 5 = 2
        // characters long: "ab".
        const std::string quoted = line.substr(open + 4, line.size() - open - 5);
        std::string text;
        for (std::size_t i = 0; i < quoted.size(); ++i) {
            // A backslash is dropped and the character after it is kept as it is, so `\"` gives
            // `"` and `\\` gives `\`. A backslash at the very end is kept.
            if (quoted[i] == '\\' && i + 1 < quoted.size()) ++i;
            text.push_back(quoted[i]);
        }
        return text;
    }
    return std::nullopt;
}

XTools::XTools(const std::string& display)
    : env_(ChildEnvironment({"XAUTHORITY"}, {"DISPLAY=" + display})) {}

std::optional<WindowInfo> XTools::Info(WindowId window) const {
    const auto r = RunCommand({"xwininfo", "-id", std::to_string(window)}, env_);
    if (r.exitCode != 0) return std::nullopt;
    WindowInfo info;
    int found = 0;
    std::istringstream lines(r.out);
    std::string line;
    auto field = [&](const char* label, int& value) {
        const auto at = line.find(label);
        if (at == std::string::npos) return;
        value = std::atoi(line.c_str() + at + std::string(label).size());
        ++found;
    };
    while (std::getline(lines, line)) {
        field("Absolute upper-left X:", info.x);
        field("Absolute upper-left Y:", info.y);
        field("Width:", info.width);
        field("Height:", info.height);
        if (line.find("Map State:") != std::string::npos) {
            // Only "IsViewable" counts as viewable. "IsUnMapped" and "IsUnviewable" both give
            // false.
            info.viewable = line.find("IsViewable") != std::string::npos;
            ++found;
        }
    }
    // Each of the five labels must match exactly one line. A label missing, or found on a second
    // line, makes the count differ from 5 and gives nothing.
    if (found != 5) return std::nullopt;
    return info;
}

XTools::Names XTools::Caption(WindowId window) const {
    const auto r =
        RunCommand({"xprop", "-id", std::to_string(window), "_NET_WM_NAME", "WM_NAME"}, env_);
    if (r.exitCode != 0) return {};
    return {XpropText(r.out, "_NET_WM_NAME"), XpropText(r.out, "WM_NAME")};
}

// The exit code is not checked here. Whatever the search printed is parsed, and no output gives an
// empty list.
std::vector<WindowId> XTools::WindowsOf(pid_t pid) const {
    const auto r = RunCommand({"xdotool", "search", "--pid", std::to_string(pid)}, env_);
    std::vector<WindowId> windows;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line))
        if (const WindowId id = ParseWindowId(line)) windows.push_back(id);
    return windows;
}

std::optional<WindowId> XTools::WindowOfSize(pid_t pid, int width, int height) const {
    for (WindowId w : WindowsOf(pid)) {
        const auto info = Info(w);
        // Windows are tried in the order the search printed them. A window whose Info fails is
        // passed over.
        if (info && info->width == width && info->height == height) return w;
    }
    return std::nullopt;
}

bool XTools::Click(WindowId window, int x, int y) const {
    // --sync makes xdotool wait until the pointer has moved before it clicks.
    const auto r = RunCommand({"xdotool", "mousemove", "--sync", "--window", std::to_string(window),
                               std::to_string(x), std::to_string(y), "click", "1"},
                              env_);
    return r.exitCode == 0;
}

} // namespace quorvel::e2e
