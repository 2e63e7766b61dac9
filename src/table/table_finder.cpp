#include "table/table_finder.h"

#include "table/card_library.h"
#include "table/client_profile.h"

namespace quorvel {

namespace {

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
    for (const ClientProfile* profile : kClientProfiles)
        if (profile->IsCandidateTitle(title)) return true;
    return false;
}

bool ConfirmsTable(const std::string& title) {
    for (const ClientProfile* profile : kClientProfiles)
        if (profile->ConfirmsTitle(title)) return true;
    return false;
}

TableFinder::TableFinder(platform::Desktop& desktop, TableReader& reader)
    : desktop_(desktop), reader_(reader) {}

bool TableFinder::CollectWindow(platform::WindowId window) {
    WindowList.push_back(window);
    return true;
}

std::optional<std::string> TableFinder::FindTable() {
    WindowList.clear();
    for (platform::WindowId window : desktop_.TopLevelWindows())
        if (!CollectWindow(window)) break;
    for (platform::WindowId window : WindowList) {
        if (!desktop_.IsWindowVisible(window)) continue;
        const std::string title = Truncated(desktop_.WindowTitle(window), kScanTitleLimit);
        const std::string className = Truncated(desktop_.WindowClassName(window), kClassNameLimit);
        if (title.empty() || !IsTableTitle(title)) continue;
        // A browser tab or a note about hold'em only looks like a table: its
        // program has no card pictures beside it, and attaching would end the
        // program with a message.
        if (const std::string why = NotATable(window); !why.empty()) {
            if (Memo) Memo(className + ": " + title + " - passed over: " + why);
            continue;
        }
        // The last candidate of the enumeration wins; every one is noted.
        reader_.TableWindow = window;
        if (Memo) Memo(className + ": " + title);
    }
    WindowList.clear();

    std::string title = ReadWindowTitle(reader_.TableWindow);
    if (!ConfirmsTable(title)) return std::nullopt;
    return title;
}

std::string TableFinder::NotATable(platform::WindowId window) {
    const std::string exePath = FindWindowExePath(window);
    if (exePath.empty()) return "its program cannot be read";
    if (!HasImageFolder(ClientFolderOf(exePath), ClientKindWithImages(exePath)))
        return "no " + ImagesSubfolder(ClientKindOf(exePath)) + " beside " + exePath;
    return {};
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
