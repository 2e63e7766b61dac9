/*
 * MainCore turns each pass of the card reader into table cards, a stage and texts in its
 * WindowModel. ApplyReading writes the recognised cards into TableCards and sets Stage from their
 * count, then FinishPass refreshes through UpdateHandName, Calculate and ShowGameInfo. Calculate
 * picks the odds table by stage, enumerating the cards still to come, and from the flop on
 * CalcHandValue enumerates opponent holdings. These routines share Calc's slots and seen-card
 * flags: each copies the known cards into slots, marks them seen and clears its own extra marks
 * again. Every public operation holds an Operation guard, so ViewSink runs once per outside call
 * and before each Log line.
 */
#include "main_core.h"

#include "equity.h"
#include "evaluator.h"
#include "format.h"

namespace quorvel {

namespace {

// Start-up grid headings by column; index 0 is the row-label column and stays empty.
constexpr const char* kStartupHeadings[10] = {
    "",         "No Pair", "1 Pair",     "2 Pairs",     "3 of a Kind",
    "Straight", "Flush",   "Full House", "4 of a Kind", "Str. Flush"};

// Copies table card k + 1 into slot k.
void CopyToSlot(CalcContext& calc, const std::array<TKarta, 8>& cards, int k) {
    // Table cards count from 1 and slots from 0: pockets land in slots 0-1, flop 2-4, turn 5,
    // river 7 in slot 6.
    calc.SlotSuit[k] = cards[k + 1].Suit;
    calc.SlotRank[k] = cards[k + 1].Rank;
}

// Grid bits of slots first..last, as the evaluator marks them.
std::uint64_t SlotBits(const CalcContext& calc, int first, int last) {
    std::uint64_t bits = 0;
    // Or-ing: the same card read into two slots sets a single bit.
    for (int k = first; k <= last; ++k) bits |= detail::CardBit(calc.SlotRank[k], calc.SlotSuit[k]);
    return bits;
}

// Puts card number n into slot k.
void PutCard(CalcContext& calc, int k, int n) {
    calc.SlotSuit[k] = SuitOfCardNumber(n);
    calc.SlotRank[k] = RankOfCardNumber(n);
}

// The seen-card flag of a known card; card numbers outside 1..52 have none.
void MarkSeen(CalcContext& calc, const TKarta& card) {
    int n = CardNumber(card.Suit, card.Rank);
    // The rank is checked as well as the card number, so an unread card (rank 0) or a rank outside
    // 1..13 is never marked.
    if (card.Rank >= 1 && card.Rank <= 13 && n >= 1 && n <= kDeckSize) calc.SeenCards[n] = 1;
}

// Writes the recognised cards into table cards first, first + 1, ...; a card
// that was not recognised keeps what it held. How many were recognised.
template <std::size_t N>
int WriteRecognised(std::array<TKarta, 8>& table, int first,
                    const std::array<std::optional<TKarta>, N>& cards) {
    // Each recognised card is counted even when an earlier position was not read; HasGap is what
    // tells these apart.
    int count = 0;
    for (std::size_t k = 0; k < N; ++k) {
        if (!cards[k]) continue;
        TKarta& card = table[first + k];
        card.SetRank(cards[k]->Rank);
        card.SetSuit(cards[k]->Suit);
        ++count;
    }
    return count;
}

// A position not recognised before one that was.
bool HasGap(const std::array<std::optional<TKarta>, 5>& board) {
    // Example: board {7h, none, Kd, none, none} gives true; {7h, Kd, 2c, none, none} and an empty
    // board give false.
    bool missing = false;
    for (const auto& card : board) {
        if (!card)
            missing = true;
        else if (missing)
            return true;
    }
    return false;
}

void ClearGridBody(WindowModel& view) {
    // Row 0 (category headings) and column 0 (row labels) are kept.
    for (int col = 1; col < kGridCols; ++col)
        for (int row = 1; row < kGridRows; ++row) view.Cells(col, row).clear();
}

} // namespace

void MainCore::FormCreate() {
    TickBusy = false;
    Connected = false;
    View.Cells(0, 1) = "Outs #";
    View.Cells(0, 2) = "Chance %";
    View.Cells(0, 3) = "Odds 1:";
    for (int col = 1; col < kGridCols; ++col) View.Cells(col, 0) = kStartupHeadings[col];
    for (auto& card : TableCards) card = TKarta{};
    TableLabel.clear();
    View.Caption = kStartupCaption;
    View.Label1 = "Label1";
    View.btnChanceSelector = "Turn";
    View.memPreflop.assign(kPreflopRanking.begin(), kPreflopRanking.end());
    Stage = kStageNone;
    ShowGameInfo();
    RiverSelected = true;
    ShowEquity();
}

// Only the outermost guard reaches depth 0: btnChanceSelectorClick calling Calculate calling
// btnRiverClick runs ViewSink once at the end, besides the runs before each Log line.
MainCore::Operation::~Operation() {
    if (--core_.depth_ == 0 && core_.ViewSink) core_.ViewSink();
}

void MainCore::Log(std::string_view line) {
    // A trace line starts the next step: what the steps before it wrote is
    // shown first.
    if (ViewSink) ViewSink();
    if (LogSink) LogSink(line);
}

void MainCore::AddMemo(std::string line) {
    // The sink gets the line before it is moved into the memo; at 2001 lines the oldest is
    // dropped, so at most kMemoLineLimit stay.
    if (MemoSink) MemoSink(line);
    View.Memo1.push_back(std::move(line));
    if (View.Memo1.size() > kMemoLineLimit) View.Memo1.pop_front();
}

void MainCore::UpdateHandName() {
    const Operation op(*this);
    Log("update hand name, poz: " + std::to_string(Stage));
    // Cleared first so a later stage's slots do not stay from an earlier, longer hand.
    Calc.ClearSlots();
    int last;
    // The last slot is Stage + 1: flop 3 gives slots 0..4 (five cards), turn six, river seven.
    switch (Stage) {
    case kStageFlop:
        last = 4;
        break;
    case kStageTurn:
        last = 5;
        break;
    case kStageRiver:
        last = 6;
        break;
    default:
        View.lblHand.clear();
        return;
    }
    Log(std::to_string(last));
    for (int k = 0; k <= last; ++k) CopyToSlot(Calc, TableCards, k);
    HandCategoryName(Calc.EvaluateHand(Calc.SlotRank, Calc.SlotSuit), View.lblHand);
}

void MainCore::Calculate() {
    const Operation op(*this);
    Log("calculate");
    switch (Stage) {
    case kStageFlop:
        // On the flop RiverSelected picks the two-card table, otherwise the one-card table.
        RiverSelected ? btnRiverClick() : btnTurnClick();
        break;
    case kStageTurn:
        CalcRiverFromTurn();
        break;
    case kStageRiver:
        UpdateRiverTable();
        break;
    default:
        break;
    }
    if (Stage >= kStageFlop) CalcHandValue(Stage);
    ShowEquity();
}

void MainCore::ShowEquity() {
    const Operation op(*this);
    View.equity.reset();
    View.lblEquity.clear();
    if (Opponents < 1 || Opponents > kMaxOpponents) return;
    const std::string vs = "Equity vs " + std::to_string(Opponents) + ": ";
    // From here on an early return leaves "-" after the label, not an empty text.
    View.lblEquity = vs + "-";
    // Known cards: 2 at the pockets, Stage + 2 from the flop on (5, 6, 7), none otherwise.
    const int known = Stage == kStagePockets                        ? 2
                      : Stage >= kStageFlop && Stage <= kStageRiver ? Stage + 2
                                                                    : 0;
    if (known == 0) return;
    std::array<int, kSlotCount> cards{};
    for (int k = 0; k < known; ++k) {
        const TKarta& card = TableCards[k + 1];
        // Any card not read as rank 1..13 with suit 0..3 leaves the figure at "-".
        if (card.Rank < 1 || card.Rank > 13 || card.Suit > 3) return;
        cards[k] = CardNumber(card.Suit, card.Rank);
    }
    const std::span<const int> all(cards.data(), static_cast<std::size_t>(known));
    // A card read twice is no hand: the figure stays empty.
    const std::optional<Equity> e = CalcEquity(all.first(2), all.subspan(2), Opponents);
    if (!e) return;
    View.equity = e;
    View.lblEquity = vs + PercentText(e->equity) + "%";
}

void MainCore::SetOpponents(int n) {
    // Checked before the guard, so an ignored value neither changes anything nor runs ViewSink.
    if (n < 1 || n > kMaxOpponents) return;
    const Operation op(*this);
    Opponents = n;
    ShowEquity();
}

void MainCore::ShowGameInfo() {
    const Operation op(*this);
    Log("show game info");
    std::string cards;
    switch (Stage) {
    case kStageNone:
        View.lblInfo = Connected ? "Waiting for new hand" : "Not connected to any poker table";
        ClearGridBody(View);
        break;
    case kStagePockets:
        cards = CardListText(2);
        ClearGridBody(View);
        break;
    case kStageFlop:
        cards = CardListText(5);
        // The heading names the table the grid holds; the body is cleared before the flop because
        // no table is computed then.
        View.Cells(0, 0) = RiverSelected ? "for River:" : "for Turn:";
        break;
    case kStageTurn:
        cards = CardListText(6);
        View.Cells(0, 0) = "for River:";
        break;
    case kStageRiver:
        cards = CardListText(7);
        break;
    default:
        return;
    }
    // CardListText appends a blank per card, so the list is empty only at stage 0 and only then
    // does the start-up caption return.
    View.Caption = cards.empty() ? std::string(kStartupCaption) : TableLabel + "   " + cards;
}

std::string MainCore::CardListText(int count) const {
    // TableCards has eight entries and the loop reads index count, so 7 is the highest count.
    if (count >= 8) return "Error!";
    std::string out;
    for (int k = 1; k <= count; ++k) {
        std::string rank, suit;
        RankText(TableCards[k].Rank, rank);
        SuitLetter(TableCards[k].Suit, suit);
        out += rank + suit + " ";
    }
    return out;
}

void MainCore::FillColumn(int category, int count, int mult, int n) {
    // Columns run backwards: category 9 fills column 1, category 1 column 9.
    const int col = 10 - category;
    HandCategoryName(category, View.Cells(col, 0));
    View.Cells(col, 1) = std::to_string(count);
    if (count > 0) {
        // Example, flop to turn with 9 outs: hits 9, chance from 900 over 47 (about 19.1), odds
        // from 38 over 9 (about 4.2).
        const std::int64_t hits = static_cast<std::int64_t>(mult) * count;
        View.Cells(col, 2) = FormatOneDecimal(hits * 100, n);
        View.Cells(col, 3) = FormatOneDecimal(n - hits, hits);
    } else {
        // Moved in from temporaries: GCC 12 warns falsely (-Wrestrict) when a
        // literal is copied into a cell whose index it cannot bound.
        View.Cells(col, 2) = std::string("-");
        View.Cells(col, 3) = std::string("-");
    }
}

void MainCore::btnTurnClick() {
    const Operation op(*this);
    // Cards 1..5 known; slot 5 takes each candidate turn.
    OneCardTable("Turn Chances", 5);
}

void MainCore::OneCardTable(const char* position, int open) {
    // Set before any check, so on an early return the label is new while the figures are old.
    View.labPosition = position;
    Calc.ClearSeenCards();
    int counts[10] = {};
    for (int k = 0; k < open; ++k) {
        // An unread card leaves the figures as they were, as the two-card table does.
        if (TableCards[k + 1].Rank == 0) return;
        CopyToSlot(Calc, TableCards, k);
        MarkSeen(Calc, TableCards[k + 1]);
    }
    // Slots after the candidate are emptied so a river left by an earlier stage is not evaluated.
    for (int k = open + 1; k < kSlotCount; ++k) Calc.SlotSuit[k] = Calc.SlotRank[k] = 0;
    // The known cards' key is the same for every candidate; each evaluation
    // still sees exactly the slots' cards.
    const detail::HandKey known = detail::KeyOfGrid(SlotBits(Calc, 0, open - 1));
    for (int x = 1; x <= kDeckSize; ++x) {
        if (Calc.SeenCards[x]) continue;
        PutCard(Calc, open, x);
        // EvaluateWithCard's category (1..9) indexes counts directly.
        ++counts[Calc.EvaluateWithCard(known, x)];
    }
    // N is the number of unseen cards of a deck without repeats: 47 or 46.
    for (int c = 1; c <= 9; ++c) FillColumn(c, counts[c], 1, kDeckSize - open);
}

void MainCore::btnRiverClick() {
    const Operation op(*this);
    View.labPosition = "River Chances";
    Calc.ClearSeenCards();
    int counts[10] = {};
    bool missing = false;
    for (int k = 0; k <= 4; ++k) {
        CopyToSlot(Calc, TableCards, k);
        const TKarta& card = TableCards[k + 1];
        // A diagnostic memo line per card: suit, rank and card number.
        AddMemo("b " + std::to_string(card.Suit) + "  k " + std::to_string(card.Rank) + " >" +
                std::to_string(CardNumber(card.Suit, card.Rank)));
        if (card.Rank == 0) {
            missing = true;
            break;
        }
        MarkSeen(Calc, card);
    }
    if (missing) return;
    const detail::HandKey known = detail::KeyOfGrid(SlotBits(Calc, 0, 4));
    // Pairs are taken with x < y, so each unordered two-card run-out is counted once: with five
    // distinct known cards, 47 * 46 / 2 = 1081.
    for (int x = 1; x <= kDeckSize - 1; ++x) {
        if (Calc.SeenCards[x]) continue;
        PutCard(Calc, 5, x);
        Calc.SeenCards[x] = 1;
        // The turn's key is built once per x and reused across every river y.
        const detail::HandKey withTurn = detail::AddKeys(known, detail::CardKey(x));
        for (int y = x + 1; y <= kDeckSize; ++y) {
            if (Calc.SeenCards[y]) continue;
            PutCard(Calc, 6, y);
            ++counts[Calc.EvaluateWithCard(withTurn, y)];
        }
        // Unmarked so the flags again hold only the known cards.
        Calc.SeenCards[x] = 0;
    }
    // mult 2 over 2162 equals count over 1081: chance 100 * count / 1081, odds (1081 - count) /
    // count.
    for (int c = 1; c <= 9; ++c) FillColumn(c, counts[c], 2, 2162);
}

void MainCore::CalcRiverFromTurn() {
    const Operation op(*this);
    // Cards 1..6 known; slot 6 takes each candidate river.
    OneCardTable("River Chances", 6);
}

void MainCore::UpdateRiverTable() {
    const Operation op(*this);
    bool missing = false;
    Calc.ClearSeenCards();
    for (int k = 0; k <= 6; ++k) {
        CopyToSlot(Calc, TableCards, k);
        if (TableCards[k + 1].Rank == 0)
            missing = true;
        else
            MarkSeen(Calc, TableCards[k + 1]);
    }
    if (missing) return;
    // With all seven cards known the made category is certain: it gets 100 and "+++", every other
    // category 0.
    const HandCategory made = Calc.EvaluateHand(Calc.SlotRank, Calc.SlotSuit);
    for (int c = 1; c <= 9; ++c) {
        const int col = 10 - c;
        HandCategoryName(c, View.Cells(col, 0));
        // From temporaries, as in FillColumn.
        View.Cells(col, 1) = std::string("-");
        View.Cells(col, 2) = std::string(c == made ? "100" : "0");
        View.Cells(col, 3) = std::string(c == made ? "+++" : "-");
    }
    Log("river table  updated");
}

void MainCore::btnChanceSelectorClick() {
    const Operation op(*this);
    Log("chance selector");
    // The button shows the table a press switches to: "River" pressed selects the two-card table
    // and then reads "Turn".
    if (View.btnChanceSelector == "River") {
        View.btnChanceSelector = "Turn";
        RiverSelected = true;
    } else {
        View.btnChanceSelector = "River";
        RiverSelected = false;
    }
    // Calculate first refills the grid; ShowGameInfo then rewrites the "for River:"/"for Turn:"
    // heading to match.
    Calculate();
    ShowGameInfo();
}

void MainCore::ShowPreflopRank() {
    const Operation op(*this);
    const TKarta& a = TableCards[1];
    const TKarta& b = TableCards[2];
    // Offsuit hands, pairs included, end in a blank: "QQ ", "AK ", "AKs".
    const std::string suffix = a.Suit == b.Suit ? "s" : " ";
    std::string hi, lo;
    // The ace is rank 1, so it always sorts as the lower card: A with K gives "KA" until the swap
    // below.
    if (a.Rank > b.Rank) {
        RankText(a.Rank, hi);
        RankText(b.Rank, lo);
    } else {
        RankText(b.Rank, hi);
        RankText(a.Rank, lo);
    }
    std::string key = hi + lo;
    // The ace is stored below the two but leads the key.
    if (key.size() == 2 && key[1] == 'A') key = std::string("A") + key[0];
    key += suffix;
    Log("val str:" + key);
    int found = -1;
    for (std::size_t i = 0; i < View.memPreflop.size(); ++i)
        if (View.memPreflop[i] == key) found = static_cast<int>(i);
    if (found < 0) {
        AddMemo("can not find " + key);
        return;
    }
    View.lblInfo = "Hand " + std::to_string(found + 1) + " of 169";
}

void MainCore::CalcHandValue(int stage) {
    const Operation op(*this);
    // Cards known: stage + 2, so five on the flop, six on the turn, seven on the river.
    const int n = stage + 2;
    AddMemo("racunamo za " + std::to_string(stage) + " karte: " + CardListText(n));
    std::int64_t wins = 0, ties = 0, losses = 0, tried = 0;
    Calc.ClearSlots();
    Calc.ClearSeenCards();
    bool missing = n < 1 || n > kSlotCount;
    for (int k = 0; !missing && k < n; ++k) {
        CopyToSlot(Calc, TableCards, k);
        if (TableCards[k + 1].Rank == 0)
            missing = true;
        else
            MarkSeen(Calc, TableCards[k + 1]);
    }
    if (!missing) {
        const HandCategory mine = Calc.EvaluateHand(Calc.SlotRank, Calc.SlotSuit);
        // Our tie values are copied now: each evaluation in the loop below is read back from the
        // same LastHandValue.
        const std::int32_t myTie = Calc.LastHandValue[1];
        const std::int32_t myTie2 = Calc.LastHandValue[2];
        std::string name;
        HandCategoryName(mine, name);
        AddMemo("preveri roko " + name);
        AddMemo("We have " + name + ", subval:" + std::to_string(myTie));
        View.Label1 =
            std::to_string(mine) + ":" + std::to_string(myTie) + ":" + std::to_string(myTie2);
        // The board is shared; only the opponent's two cards change.
        const detail::HandKey board = detail::KeyOfGrid(SlotBits(Calc, 2, kSlotCount - 1));
        // The opponent's two cards overwrite slots 0 and 1, so afterwards the slots hold the last
        // holding tried, not ours; x < y counts 1081, 1035 or 990 holdings on flop, turn and
        // river.
        for (int x = 1; x <= kDeckSize - 1; ++x) {
            if (Calc.SeenCards[x]) continue;
            PutCard(Calc, 0, x);
            Calc.SeenCards[x] = 1;
            const detail::HandKey withFirst = detail::AddKeys(board, detail::CardKey(x));
            for (int y = x + 1; y <= kDeckSize; ++y) {
                if (Calc.SeenCards[y]) continue;
                PutCard(Calc, 1, y);
                const HandCategory theirs = Calc.EvaluateWithCard(withFirst, y);
                // Only the category and the first tie value are compared, and a smaller first tie
                // value counts as a win for us.
                if (theirs < mine) {
                    ++losses;
                } else if (theirs > mine) {
                    ++wins;
                } else {
                    // Equal categories: the first tie values decide.
                    const std::int32_t theirTie = Calc.LastHandValue[1];
                    if (theirTie == myTie)
                        ++ties;
                    else if (theirTie < myTie)
                        ++wins;
                    else
                        ++losses;
                }
                ++tried;
            }
            Calc.SeenCards[x] = 0;
        }
        // (ties / 2 + wins) * 100 / tried, exactly, halves to even.
        const std::int64_t value = RoundHalfEven((ties + 2 * wins) * 100, 2 * tried);
        // Example: wins 700, ties 10, tried 1081 gives 141000 over 2162, about 65.2, shown as 65%.
        View.lblInfo = "Approx. Hand Value: " + std::to_string(value) + "%";
    }
    // With a card unread, lblInfo keeps its earlier text and that is what reaches the memo.
    AddMemo(View.lblInfo);
}

void MainCore::Button3Click() {
    const Operation op(*this);
    Calc.ClearSlots();
    // Uses cards 1..5 whatever the stage.
    for (int k = 0; k <= 4; ++k) CopyToSlot(Calc, TableCards, k);
    std::string name;
    HandCategoryName(Calc.EvaluateHand(Calc.SlotRank, Calc.SlotSuit), name);
    AddMemo(name);
}

void MainCore::SetStageFromBoardCount(int count) {
    // Stage codes 3..5 equal the board counts; 0, 1 or 2 board cards leave the stage, in
    // ApplyReading the pockets stage.
    if (count >= 3 && count <= 5) Stage = count;
}

void MainCore::FinishPass(int previousStage) {
    const Operation op(*this);
    // A hand first seen at the river was joined too late: it is treated as no hand.
    if (previousStage == kStageNone && Stage == kStageRiver) {
        Stage = kStageNone;
        Log("river, pa nismo in");
    }
    // At stage 0 every pass refreshes, so the waiting or not-connected text follows Connected.
    if (Stage != previousStage || Stage == kStageNone) {
        UpdateHandName();
        Calculate();
        ShowGameInfo();
    }
}

TableReading ReadingOfCards(std::span<const ParsedCard> cards) {
    TableReading reading;
    reading.pocketSeat = 1;
    // The first two cards are pockets and the next five the board; more than seven are ignored and
    // fewer leave later positions unrecognised.
    for (std::size_t k = 0; k < cards.size() && k < 7; ++k) {
        auto& card = k < 2 ? reading.pockets[k] : reading.board[k - 2];
        card.emplace();
        card->SetRank(cards[k].rank);
        card->SetSuit(cards[k].suit);
    }
    return reading;
}

void MainCore::TableLost() {
    Connected = false;
    AddMemo("Disconnected.");
}

bool MainCore::ApplyPockets(const std::array<std::optional<TKarta>, 2>& pockets) {
    const Operation op(*this);
    if (WriteRecognised(TableCards, 1, pockets) < 2) return false;
    // ApplyReading sets Stage only after this returns, so this tests the previous pass's stage.
    if (Stage < kStageFlop) ShowPreflopRank();
    return true;
}

void MainCore::ApplyBoard(const std::array<std::optional<TKarta>, 5>& board) {
    const Operation op(*this);
    SetStageFromBoardCount(WriteRecognised(TableCards, 3, board));
}

void MainCore::ApplyReading(const TableReading& reading) {
    const Operation op(*this);
    const int previous = Stage;
    // Handled first, so a lost table always ends the pass at stage 0.
    if (reading.lost) TableLost();
    if (!Connected || reading.pocketSeat <= 0) {
        Stage = kStageNone;
    } else if (ApplyPockets(reading.pockets)) {
        Log("cardtimer-pockets recognized");
        Stage = kStagePockets;
        ApplyBoard(reading.board);
        // A table that changed while it was read gave a mix of two pictures
        // (the last hand's pockets with the next one's empty board, say): the
        // pass is dropped and the next one reads again.
        if (reading.torn) {
            Log("table changed while read, pass dropped");
            // Only Stage goes back; the cards already written stay in TableCards until a later
            // pass writes them again.
            Stage = previous;
        } else if (HasGap(reading.board)) {
            // A board card that was not read (half drawn, covered) before one
            // that was: the count would build a stage on a card nobody saw.
            Log("board read with a gap, pass dropped");
            Stage = previous;
        }
    }
    FinishPass(previous);
}

} // namespace quorvel
