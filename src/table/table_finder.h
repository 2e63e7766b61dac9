// The connect attempt: finds a hold'em table window by its title among the
// visible top-level windows, attaches to it, loads its client's card bitmaps
// and starts reading it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "main_core.h"
#include "platform/desktop.h"
#include "table/recognizer.h"

namespace quorvel {

// Titles are read into 250 characters during the scan, class names into 256.
inline constexpr std::size_t kScanTitleLimit = 249;
inline constexpr std::size_t kClassNameLimit = 255;

// A candidate table: "Hold" and "$", or "Play money" / "Play Money" (case-sensitive).
bool IsTableTitle(const std::string& title);
// The whole title confirms a table: "Hold", and "$" or "Play".
bool ConfirmsTable(const std::string& title);

class TableFinder {
  public:
    TableFinder(platform::Desktop& desktop, MainCore& core, TableReader& reader);

    // The windows of one enumeration; empty outside an attempt.
    std::vector<platform::WindowId> WindowList;
    // The main window's table label: nothing fills it, it is logged as is.
    std::string TableLabel;

    // Runs once a table is attached, after the library loaded: start the cards
    // timer, then arrange the windows.
    std::function<void()> EnableCardsTimer;
    std::function<void()> ArrangeWindows;

    // The connect attempt; does nothing while a table is attached. Throws
    // CardLibraryError when the table's card bitmaps cannot be loaded.
    void btnConnectClick();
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
    MainCore& core_;
    TableReader& reader_;
};

} // namespace quorvel
