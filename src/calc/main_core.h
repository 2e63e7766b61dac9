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
#include "evaluator.h"
#include "table_reading.h"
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

// The main window's state and operations. Each core has its own calculation
// context, so two cores never share any state.
class MainCore {
  public:
    using LineSink = std::function<void(std::string_view)>;

    // Table cards 1..7 (index 0 unused): pockets 1-2, flop 3-5, turn 6, river 7.
    std::array<TKarta, 8> TableCards{};
    int Stage = kStageNone;
    bool Connected = false;
    bool RiverSelected = true;
    bool TickBusy = false;
    // Random opponents the equity figure counts (1..kMaxOpponents); 0 leaves
    // the figure out.
    int Opponents = 0;
    // The main window's table label: nothing fills it, so the caption shows
    // only the blanks before the card list.
    std::string TableLabel;
    WindowModel View;
    // The evaluator's slots, seen cards, grid and last value.
    CalcContext Calc;

    // Receive every Log line and every line added to Memo1 (diagnostics only).
    LineSink LogSink;
    LineSink MemoSink;
    // Shows the texts of View: runs before each Log line and when an operation
    // called from outside ends, so the screen follows each operation.
    std::function<void()> ViewSink;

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

    // The hand's equity against Opponents random hands into lblEquity and
    // equity: the pockets and the board of the current stage, nothing before
    // the pockets or when a card was misread.
    void ShowEquity();
    // Counts n opponents (1..kMaxOpponents) from now on and shows the figure
    // again; other values are ignored.
    void SetOpponents(int n);

    // Debug: category of table cards 1..5 as a Memo1 line.
    void Button3Click();

    // Stage 3, 4 or 5 for exactly that many recognised board cards; else unchanged.
    void SetStageFromBoardCount(int count);
    // The end of a cards pass: never pick a hand up at the river, and refresh the
    // display when the stage changed or is 0.
    void FinishPass(int previousStage);

    // One pass of the cards timer over what the card reader saw: a lost table
    // disconnects, recognised cards become table cards, their number sets the
    // stage, a torn reading or a board with a gap keeps the stage, and the
    // display is refreshed as FinishPass does.
    void ApplyReading(const TableReading& reading);
    // Writes the recognised pocket cards into table cards 1 and 2; with both
    // recognised before the flop, shows the preflop rank. True when both were.
    bool ApplyPockets(const std::array<std::optional<TKarta>, 2>& pockets);
    // Writes the recognised board cards into table cards 3..7 and sets the
    // stage from how many there are.
    void ApplyBoard(const std::array<std::optional<TKarta>, 5>& board);
    // The table window has gone: not connected any more.
    void TableLost();

  private:
    // Runs ViewSink when the outermost operation ends.
    class Operation {
      public:
        explicit Operation(MainCore& core) : core_(core) { ++core_.depth_; }
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

      private:
        MainCore& core_;
    };
    int depth_ = 0;

    // The table for one card to come into slot open (5 or 6), the slots before
    // it known: the flop's turn table and the turn's river table.
    void OneCardTable(const char* position, int open);
    // Writes one category column from its count: chance = mult*count/N.
    void FillColumn(int category, int count, int mult, int n);
};

} // namespace quorvel
