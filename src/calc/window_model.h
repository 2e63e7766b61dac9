// The texts the main window shows or keeps hidden, free of any widget toolkit,
// so that the window and the command-line calculator show the same texts.
#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "equity.h"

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
    // The equity figure of the bottom strip ("Equity vs 1: 54.3%"), empty when
    // the figure is off, and the figure itself while there is a hand.
    std::string lblEquity;
    std::optional<Equity> equity;

    std::string& Cells(int col, int row) { return sg[col][row]; }
    const std::string& Cells(int col, int row) const { return sg[col][row]; }
};

// The visible texts as one JSON object:
// {"hand", "info", "caption", "position", "grid": [[row 0], [row 1], [row 2], [row 3]]},
// and "equity" (EquityJson) while the figure shows a hand's equity.
std::string ViewJson(const WindowModel& view);

// {"opponents": N, "equity": 0.543, "win": 0.528, "split": 0.015, "exact": true,
// "stderr": 0}: fractions as they are, not rounded, with a decimal point in any locale.
std::string EquityJson(const Equity& equity);

// A fraction as a percentage with one decimal in the locale's separator, e.g. "54.3".
std::string PercentText(double fraction);

} // namespace quorvel
