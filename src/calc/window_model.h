// The texts the main window shows or keeps hidden, free of any widget toolkit,
// so that the window and the command-line calculator show the same texts.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <vector>

namespace quorvel {

inline constexpr int kGridCols = 10;
inline constexpr int kGridRows = 4;
inline constexpr const char* kStartupCaption = "Quorvel for PartyPoker and EmpirePoker";

struct WindowModel {
    std::string Caption;
    std::string lblHand;
    std::string lblInfo;
    // Hidden labels and the hidden selector button's caption.
    std::string labPosition;
    std::string Label1;
    std::string btnChanceSelector;
    // The results grid, indexed [column][row] like the grid's Cells.
    std::array<std::array<std::string, kGridRows>, kGridCols> sg;
    // Hidden diagnostic memo; only its most recent lines are kept.
    std::deque<std::string> Memo1;
    // Hidden preflop ranking list, one key a line.
    std::vector<std::string> memPreflop;

    std::string& Cells(int col, int row) { return sg[col][row]; }
    const std::string& Cells(int col, int row) const { return sg[col][row]; }
};

// The visible texts as one JSON object:
// {"hand", "info", "caption", "position", "grid": [[row 0], [row 1], [row 2], [row 3]]}.
std::string ViewJson(const WindowModel& view);

} // namespace quorvel
