#include "table/table_finder.h"

#include "table/card_library.h"

namespace quorvel {

namespace {

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// At most limit bytes of a UTF-8 text, never cutting a character in two.
std::string Truncated(std::string text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

} // namespace

bool IsTableTitle(const std::string& title) {
    return (Contains(title, "Hold") && Contains(title, "$")) || Contains(title, "Play money") ||
           Contains(title, "Play Money");
}

bool ConfirmsTable(const std::string& title) {
    return Contains(title, "Hold") && (Contains(title, "$") || Contains(title, "Play"));
}

TableFinder::TableFinder(platform::Desktop& desktop, MainCore& core, TableReader& reader)
    : desktop_(desktop), core_(core), reader_(reader) {}

bool TableFinder::CollectWindow(platform::WindowId window) {
    WindowList.push_back(window);
    return true;
}

void TableFinder::btnConnectClick() {
    if (core_.Connected) return;

    WindowList.clear();
    for (platform::WindowId window : desktop_.TopLevelWindows())
        if (!CollectWindow(window)) break;
    for (platform::WindowId window : WindowList) {
        if (!desktop_.IsWindowVisible(window)) continue;
        const std::string title = Truncated(desktop_.WindowTitle(window), kScanTitleLimit);
        const std::string className = Truncated(desktop_.WindowClassName(window), kClassNameLimit);
        if (title.empty() || !IsTableTitle(title)) continue;
        // The last candidate of the enumeration wins; every one is noted.
        reader_.TableWindow = window;
        core_.AddMemo(className + ": " + title);
    }
    WindowList.clear();

    const std::string title = ReadWindowTitle(reader_.TableWindow);
    if (!ConfirmsTable(title)) return;

    core_.AddMemo("Connected to Table. GUT!");
    core_.AddMemo("s= " + title);
    core_.AddMemo("TN: " + TableLabel);
    core_.Connected = true;
    const std::string exePath = FindWindowExePath(reader_.TableWindow);
    const std::string clientFolder = ClientFolderOf(exePath);
    // The client is told by its executable's path alone.
    reader_.ClientKind = ClientKindOf(exePath);
    core_.AddMemo(clientFolder);
    reader_.LoadLibrary(clientFolder);
    if (EnableCardsTimer) EnableCardsTimer();
    if (ArrangeWindows) ArrangeWindows();
}

std::string TableFinder::ReadWindowTitle(platform::WindowId window) {
    if (window == platform::kNoWindow) return {};
    return desktop_.WindowTitle(window);
}

std::string TableFinder::FindWindowExePath(platform::WindowId window) {
    const std::uint32_t pid = desktop_.WindowProcessId(window);
    std::string result;
    // The walk runs to the end of the snapshot, as the process list is small.
    for (const platform::ProcessEntry& entry : desktop_.Processes())
        if (pid != 0 && entry.pid == pid) result = ProcessExePath(pid);
    return result;
}

std::string TableFinder::ProcessExePath(std::uint32_t pid) {
    return desktop_.ProcessExePath(pid);
}

} // namespace quorvel
