// The scan of the connect attempt: finds a hold'em table window among the
// visible top-level windows by its title, and the executable of the process
// that owns it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "table/recognizer.h"

namespace quorvel {

// Titles are read into 250 characters during the scan, class names into 256.
inline constexpr std::size_t kScanTitleLimit = 249;
inline constexpr std::size_t kClassNameLimit = 255;

// A candidate table for one of the built-in clients: "Hold" and "$", or
// "Play money" / "Play Money" (case-sensitive).
bool IsTableTitle(const std::string& title);
// The whole title confirms a table: "Hold", and "$" or "Play".
bool ConfirmsTable(const std::string& title);

class TableFinder {
  public:
    // Candidates are stored in the reader's TableWindow.
    TableFinder(platform::Desktop& desktop, TableReader& reader);

    // The windows of one enumeration; empty outside an attempt.
    std::vector<platform::WindowId> WindowList;
    // Receives the lines for the hidden memo.
    std::function<void(std::string line)> Memo;

    // Enumerates the windows, notes each candidate table ("class: title") and
    // keeps the last one in TableWindow, then reads TableWindow's whole title:
    // that title when it confirms a table, nothing otherwise. A candidate whose
    // program cannot be read or has no card pictures' folder is noted with the
    // reason and passed over.
    std::optional<std::string> FindTable();
    // Why a window with a table's title is not a poker client's table, or "".
    std::string NotATable(platform::WindowId window);
    // The enumeration's callback: appends the window; always goes on.
    bool CollectWindow(platform::WindowId window);
    // The window's whole title.
    std::string ReadWindowTitle(platform::WindowId window);
    // Full path of the executable of the process that owns the window, or "".
    std::string FindWindowExePath(platform::WindowId window);
    // Full path of the process's main executable, or "".
    std::string ProcessExePath(std::uint32_t pid);

  private:
    platform::Desktop& desktop_;
    TableReader& reader_;
};

} // namespace quorvel
