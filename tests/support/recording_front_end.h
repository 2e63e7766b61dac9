// A front end for tests of the hand-tracking loop: records what the loop asks
// of it instead of showing anything.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tracker/front_end.h"

namespace quorvel::testing {

struct RecordingFrontEnd : TrackerFrontEnd {
    // "timer on", "timer off" and "move LEFT TOP", in order.
    std::vector<std::string> calls;
    std::vector<std::string> errors;
    std::vector<std::string> libraryFailures;
    std::vector<int> pauses;
    // Runs at every pause, so a test can change the table in mid-pass.
    std::function<void()> onPause;
    int textsShown = 0;
    bool cardsTimerOn = false;

    void ShowTexts() override { ++textsShown; }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void ShowLibraryFailure(const std::string& text) override { libraryFailures.push_back(text); }
    void SetCardsTimer(bool on) override {
        cardsTimerOn = on;
        calls.push_back(on ? "timer on" : "timer off");
    }
    void Pause(int milliseconds) override {
        pauses.push_back(milliseconds);
        if (onPause) onPause();
    }
    void MoveMainWindow(int left, int top) override {
        calls.push_back("move " + std::to_string(left) + " " + std::to_string(top));
    }

    // The front end's window on the desktop, when a test gives it one.
    platform::WindowId mainWindow = platform::kNoWindow;
    platform::WindowId MainWindow() override { return mainWindow; }

    // Boxes a test has "opened"; a move is recorded as "box ID LEFT TOP".
    std::vector<OpenBox> boxes;
    std::vector<OpenBox> OpenBoxes() override { return boxes; }
    void MoveBox(platform::WindowId id, int left, int top) override {
        calls.push_back("box " + std::to_string(id) + " " + std::to_string(left) + " " +
                        std::to_string(top));
        for (OpenBox& b : boxes)
            if (b.window == id) b.rect = {left, top, left + b.rect.Width(), top + b.rect.Height()};
    }
};

} // namespace quorvel::testing
