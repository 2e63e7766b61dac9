// The main window's state and its calculation and display-refresh operations,
// without widgets: every text lands in a WindowModel that the Qt window and the
// command-line calculator both show.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "cards.h"
#include "window_model.h"

namespace quorvel {

// The 169 starting-hand keys, best first.
extern const std::array<const char*, 169> kPreflopRanking;

// How many Memo1 lines are kept: the memo is never shown, and a long session
// must not grow without bound.
inline constexpr std::size_t kMemoLineLimit = 2000;

// 0 no hand, 2 pockets, 3 flop, 4 turn, 5 river (1 is never used).
enum StageCode : int {
    kStageNone = 0,
    kStagePockets = 2,
    kStageFlop = 3,
    kStageTurn = 4,
    kStageRiver = 5
};

class MainCore {
  public:
    using LineSink = std::function<void(std::string_view)>;

    // Table cards 1..7 (index 0 unused): pockets 1-2, flop 3-5, turn 6, river 7.
    std::array<TKarta, 8> TableCards{};
    int Stage = kStageNone;
    bool Connected = false;
    bool RiverSelected = true;
    bool TickBusy = false;
    WindowModel View;

    // Receive every Log line and every line added to Memo1 (diagnostics only).
    LineSink LogSink;
    LineSink MemoSink;

    // The start-up state: grid texts, table cards, stage 0, status, selector.
    void FormCreate();

    // The trace sink: hands the line to LogSink, otherwise discards it.
    void Log(std::string_view line);
    // Appends a line to the hidden memo.
    void AddMemo(std::string line);

    // Made hand of the current stage into lblHand (empty before the flop).
    void UpdateHandName();
    // The odds table of the current stage, then the hand value from the flop on.
    void Calculate();
    // Status label, grid heading or body, and caption for the current stage.
    void ShowGameInfo();
    // Text of table cards 1..count, each followed by a blank; "Error!" for 8 or more.
    std::string CardListText(int count) const;

    // Flop, one card to come (N = 47).
    void btnTurnClick();
    // Flop, two cards to come (1081 pairs).
    void btnRiverClick();
    // Turn, one card to come (N = 46).
    void CalcRiverFromTurn();
    // River: the made category at 100, nothing to come.
    void UpdateRiverTable();
    // Toggles the flop between the one-card and two-card tables and refreshes.
    void btnChanceSelectorClick();

    // Preflop rank of table cards 1 and 2 among the 169 starting hands into lblInfo.
    void ShowPreflopRank();
    // Share of opponent holdings beaten (ties half) into lblInfo, at stage 3..5.
    void CalcHandValue(int stage);

    // Debug: category of table cards 1..5 as a Memo1 line.
    void Button3Click();

    // Stage 3, 4 or 5 for exactly that many recognised board cards; else unchanged.
    void SetStageFromBoardCount(int count);
    // The end of a cards pass: never pick a hand up at the river, and refresh the
    // display when the stage changed or is 0.
    void FinishPass(int previousStage);

  private:
    // The table for one card to come into slot open (5 or 6), the slots before
    // it known: the flop's turn table and the turn's river table.
    void OneCardTable(const char* position, int open);
    // Writes one category column from its count: chance = mult*count/N.
    void FillColumn(int category, int count, int mult, int n);
};

} // namespace quorvel
