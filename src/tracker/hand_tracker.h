// The hand-tracking loop: the connect attempt every 3000 ms until a table is
// attached, then a cards pass every 1000 ms that reads the table and follows
// the hand, the window arrangement, the busy flag, errors shown once and the
// lost table. Front ends drive it with their two timers and show its core.
#pragma once

#include <optional>
#include <string>

#include "front_end.h"
#include "main_core.h"
#include "platform/desktop.h"
#include "table/recognizer.h"
#include "table/table_finder.h"

namespace quorvel {

class HandTracker {
  public:
    // Timer periods of the two ticks.
    static constexpr int kConnectIntervalMs = 3000;
    static constexpr int kCardsIntervalMs = 1000;

    // The texts and the calculations; the card reader (table window, card
    // library, capture buffers, seat); the scan of the connect attempt.
    MainCore Core;
    TableReader Reader;
    TableFinder Finder;

    // Both must outlive the tracker. With QUORVEL_TRACE=1 the log and memo
    // lines go to standard error.
    HandTracker(platform::Desktop& desktop, TrackerFrontEnd& frontEnd);
    HandTracker(const HandTracker&) = delete;
    HandTracker& operator=(const HandTracker&) = delete;

    // The start-up state; the front end shows it, and from then on after each
    // operation.
    void FormCreate();

    // The connect timer's tick.
    void tmrConnectTimer();
    // The cards timer's tick: one pass of the loop, skipped while one runs.
    void CardsTimerTimer();
    // Looks for a table window and attaches to it; a table whose card bitmaps
    // cannot be loaded ends the program through the front end.
    void btnConnectClick();
    // Where ArrangeWindows put the table and the front end's window; a move
    // may land after it returns.
    struct Arrangement {
        std::optional<platform::WindowRect> table, main;
    };
    // The table to the top-left corner of the screen, the front end's window
    // right below it.
    Arrangement ArrangeWindows();
    // Moves each of our open boxes that covers the attached table clear of
    // it. Runs when the table is attached or moves; front ends call it when
    // a box opens.
    void KeepBoxesClear();

    // Hidden buttons of the card reader.
    void Button10Click(); // "GetPockets"
    void btnRecogPocketsClick();
    void btnRecogCardsClick();

    // True once the card library failed: the program is ending.
    bool Ended() const { return ended_; }

  private:
    // A moved table takes our open boxes along: checked at each tick while
    // a box is open.
    void WatchTableForBoxes();
    // Moves the open boxes off the table at this place, the main window at that.
    void PlaceBoxes(const platform::WindowRect& table,
                    const std::optional<platform::WindowRect>& main);

    platform::Desktop& desktop_;
    TrackerFrontEnd& frontEnd_;
    // The text of the last error shown, so that an error that lasts is shown once.
    std::string lastPassError_;
    bool ended_ = false;
    // Where the attached table was put or last seen while a box was open.
    std::optional<platform::WindowRect> tableSeen_;
};

} // namespace quorvel
