// What the hand-tracking loop asks of the front end that shows it: a window,
// or a command line that prints what a window would show.
#pragma once

#include <string>
#include <vector>

#include "platform/desktop.h"

namespace quorvel {

// One of our boxes on screen and where it lies, in placement coordinates.
struct OpenBox {
    platform::WindowId window = platform::kNoWindow;
    platform::WindowRect rect;
};

class TrackerFrontEnd {
  public:
    virtual ~TrackerFrontEnd() = default;

    // Shows the core's texts now; runs after each operation.
    virtual void ShowTexts() = 0;
    // Shows an error that ended a cards pass and returns once it has been seen
    // (a message box is closed).
    virtual void ShowError(const std::string& text) = 0;
    // The card library could not be loaded: shows the message, then ends the
    // program. The tracker does nothing after it.
    virtual void ShowLibraryFailure(const std::string& text) = 0;
    // Switches the cards timer (a tick every 1000 ms) on or off.
    virtual void SetCardsTimer(bool on) = 0;
    // Pauses the thread for the capture's short waits.
    virtual void Pause(int milliseconds) = 0;

    // The front end's window on the desktop, to be placed below the table, or
    // kNoWindow when it has none.
    virtual platform::WindowId MainWindow() { return platform::kNoWindow; }
    // Moves the window there when the desktop cannot place it.
    virtual void MoveMainWindow(int /*left*/, int /*top*/) {}

    // The About box and message boxes open now: they must not cover the table.
    virtual std::vector<OpenBox> OpenBoxes() { return {}; }
    // Moves an open box so its top-left corner lies at (left, top), in
    // placement coordinates.
    virtual void MoveBox(platform::WindowId /*box*/, int /*left*/, int /*top*/) {}
};

} // namespace quorvel
