#include "main_core.h"

#include "evaluator.h"
#include "format.h"

namespace quorvel {

namespace {

constexpr const char* kStartupHeadings[10] = {
    "",         "No Pair", "1 Pair",     "2 Pairs",     "3 of a Kind",
    "Straight", "Flush",   "Full House", "4 of a Kind", "Str. Flush"};

// Copies table card k + 1 into slot k.
void CopyToSlot(const std::array<TKarta, 8>& cards, int k) {
    SlotSuit[k] = cards[k + 1].Suit;
    SlotRank[k] = cards[k + 1].Rank;
}

// Grid bits of slots first..last, as the evaluator marks them.
std::uint64_t SlotBits(int first, int last) {
    std::uint64_t bits = 0;
    for (int k = first; k <= last; ++k) bits |= detail::CardBit(SlotRank[k], SlotSuit[k]);
    return bits;
}

// Puts card number n into slot k.
void PutCard(int k, int n) {
    SlotSuit[k] = SuitOfCardNumber(n);
    SlotRank[k] = RankOfCardNumber(n);
}

// The seen-card flag of a known card; card numbers outside 1..52 have none.
void MarkSeen(const TKarta& card) {
    int n = CardNumber(card.Suit, card.Rank);
    if (card.Rank >= 1 && card.Rank <= 13 && n >= 1 && n <= kDeckSize) SeenCards[n] = 1;
}

void ClearGridBody(WindowModel& view) {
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
    View.Caption = kStartupCaption;
    View.Label1 = "Label1";
    View.btnChanceSelector = "Turn";
    View.memPreflop.assign(kPreflopRanking.begin(), kPreflopRanking.end());
    Stage = kStageNone;
    ShowGameInfo();
    RiverSelected = true;
}

void MainCore::Log(std::string_view line) {
    if (LogSink) LogSink(line);
}

void MainCore::AddMemo(std::string line) {
    if (MemoSink) MemoSink(line);
    View.Memo1.push_back(std::move(line));
    if (View.Memo1.size() > kMemoLineLimit) View.Memo1.pop_front();
}

void MainCore::UpdateHandName() {
    Log("update hand name, poz: " + std::to_string(Stage));
    ClearSlots();
    int last;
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
    for (int k = 0; k <= last; ++k) CopyToSlot(TableCards, k);
    HandCategoryName(EvaluateHand(SlotRank, SlotSuit), View.lblHand);
}

void MainCore::Calculate() {
    Log("calculate");
    switch (Stage) {
    case kStageFlop:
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
}

void MainCore::ShowGameInfo() {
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
    // The table label part of the caption is never filled, so only the blanks show.
    View.Caption = cards.empty() ? std::string(kStartupCaption) : "   " + cards;
}

std::string MainCore::CardListText(int count) const {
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
    const int col = 10 - category;
    HandCategoryName(category, View.Cells(col, 0));
    View.Cells(col, 1) = std::to_string(count);
    if (count > 0) {
        const std::int64_t hits = static_cast<std::int64_t>(mult) * count;
        View.Cells(col, 2) = FormatOneDecimal(hits * 100, n);
        View.Cells(col, 3) = FormatOneDecimal(n - hits, hits);
    } else {
        View.Cells(col, 2) = "-";
        View.Cells(col, 3) = "-";
    }
}

void MainCore::btnTurnClick() {
    OneCardTable("Turn Chances", 5);
}

void MainCore::OneCardTable(const char* position, int open) {
    View.labPosition = position;
    ClearSeenCards();
    int counts[10] = {};
    for (int k = 0; k < open; ++k) {
        // An unread card leaves the figures as they were, as the two-card table does.
        if (TableCards[k + 1].Rank == 0) return;
        CopyToSlot(TableCards, k);
        MarkSeen(TableCards[k + 1]);
    }
    for (int k = open + 1; k < kSlotCount; ++k) SlotSuit[k] = SlotRank[k] = 0;
    // The known cards' grid is the same for every candidate; each evaluation
    // still sees exactly the slots' cards.
    const std::uint64_t known = SlotBits(0, open - 1);
    const detail::RankCounts knownCounts = detail::CountRanks(known);
    for (int x = 1; x <= kDeckSize; ++x) {
        if (SeenCards[x]) continue;
        PutCard(open, x);
        ++counts[EvaluateWithCard(known, knownCounts, detail::CardNumberBit(x))];
    }
    // N is the number of unseen cards of a deck without repeats: 47 or 46.
    for (int c = 1; c <= 9; ++c) FillColumn(c, counts[c], 1, kDeckSize - open);
}

void MainCore::btnRiverClick() {
    View.labPosition = "River Chances";
    ClearSeenCards();
    int counts[10] = {};
    bool missing = false;
    for (int k = 0; k <= 4; ++k) {
        CopyToSlot(TableCards, k);
        const TKarta& card = TableCards[k + 1];
        AddMemo("b " + std::to_string(card.Suit) + "  k " + std::to_string(card.Rank) + " >" +
                std::to_string(CardNumber(card.Suit, card.Rank)));
        if (card.Rank == 0) {
            missing = true;
            break;
        }
        MarkSeen(card);
    }
    if (missing) return;
    const std::uint64_t known = SlotBits(0, 4);
    const detail::RankCounts knownCounts = detail::CountRanks(known);
    for (int x = 1; x <= kDeckSize - 1; ++x) {
        if (SeenCards[x]) continue;
        PutCard(5, x);
        SeenCards[x] = 1;
        const std::uint64_t turnBit = detail::CardNumberBit(x);
        const std::uint64_t withTurn = known | turnBit;
        const detail::RankCounts turnCounts = detail::AddCard(knownCounts, turnBit);
        for (int y = x + 1; y <= kDeckSize; ++y) {
            if (SeenCards[y]) continue;
            PutCard(6, y);
            ++counts[EvaluateWithCard(withTurn, turnCounts, detail::CardNumberBit(y))];
        }
        SeenCards[x] = 0;
    }
    for (int c = 1; c <= 9; ++c) FillColumn(c, counts[c], 2, 2162);
}

void MainCore::CalcRiverFromTurn() {
    OneCardTable("River Chances", 6);
}

void MainCore::UpdateRiverTable() {
    bool missing = false;
    ClearSeenCards();
    for (int k = 0; k <= 6; ++k) {
        CopyToSlot(TableCards, k);
        if (TableCards[k + 1].Rank == 0)
            missing = true;
        else
            MarkSeen(TableCards[k + 1]);
    }
    if (missing) return;
    const HandCategory made = EvaluateHand(SlotRank, SlotSuit);
    for (int c = 1; c <= 9; ++c) {
        const int col = 10 - c;
        HandCategoryName(c, View.Cells(col, 0));
        View.Cells(col, 1) = "-";
        View.Cells(col, 2) = c == made ? "100" : "0";
        View.Cells(col, 3) = c == made ? "+++" : "-";
    }
    Log("river table  updated");
}

void MainCore::btnChanceSelectorClick() {
    Log("chance selector");
    if (View.btnChanceSelector == "River") {
        View.btnChanceSelector = "Turn";
        RiverSelected = true;
    } else {
        View.btnChanceSelector = "River";
        RiverSelected = false;
    }
    Calculate();
    ShowGameInfo();
}

void MainCore::ShowPreflopRank() {
    const TKarta& a = TableCards[1];
    const TKarta& b = TableCards[2];
    const std::string suffix = a.Suit == b.Suit ? "s" : " ";
    std::string hi, lo;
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
    const int n = stage + 2;
    AddMemo("racunamo za " + std::to_string(stage) + " karte: " + CardListText(n));
    std::int64_t wins = 0, ties = 0, losses = 0, tried = 0;
    ClearSlots();
    ClearSeenCards();
    bool missing = n < 1 || n > kSlotCount;
    for (int k = 0; !missing && k < n; ++k) {
        CopyToSlot(TableCards, k);
        if (TableCards[k + 1].Rank == 0)
            missing = true;
        else
            MarkSeen(TableCards[k + 1]);
    }
    if (!missing) {
        const HandCategory mine = EvaluateHand(SlotRank, SlotSuit);
        const std::int32_t myTie = LastHandValue[1];
        const std::int32_t myTie2 = LastHandValue[2];
        std::string name;
        HandCategoryName(mine, name);
        AddMemo("preveri roko " + name);
        AddMemo("We have " + name + ", subval:" + std::to_string(myTie));
        View.Label1 =
            std::to_string(mine) + ":" + std::to_string(myTie) + ":" + std::to_string(myTie2);
        // The board is shared; only the opponent's two cards change.
        const std::uint64_t board = SlotBits(2, kSlotCount - 1);
        const detail::RankCounts boardCounts = detail::CountRanks(board);
        for (int x = 1; x <= kDeckSize - 1; ++x) {
            if (SeenCards[x]) continue;
            PutCard(0, x);
            SeenCards[x] = 1;
            const std::uint64_t firstBit = detail::CardNumberBit(x);
            const std::uint64_t withFirst = board | firstBit;
            const detail::RankCounts firstCounts = detail::AddCard(boardCounts, firstBit);
            for (int y = x + 1; y <= kDeckSize; ++y) {
                if (SeenCards[y]) continue;
                PutCard(1, y);
                const HandCategory theirs =
                    EvaluateWithCard(withFirst, firstCounts, detail::CardNumberBit(y));
                if (theirs < mine) {
                    ++losses;
                } else if (theirs > mine) {
                    ++wins;
                } else {
                    // Equal categories: the first tie values decide.
                    const std::int32_t theirTie = LastHandValue[1];
                    if (theirTie == myTie)
                        ++ties;
                    else if (theirTie < myTie)
                        ++wins;
                    else
                        ++losses;
                }
                ++tried;
            }
            SeenCards[x] = 0;
        }
        // (ties / 2 + wins) * 100 / tried, exactly, halves to even.
        const std::int64_t value = RoundHalfEven((ties + 2 * wins) * 100, 2 * tried);
        View.lblInfo = "Approx. Hand Value: " + std::to_string(value) + "%";
    }
    AddMemo(View.lblInfo);
}

void MainCore::Button3Click() {
    ClearSlots();
    for (int k = 0; k <= 4; ++k) CopyToSlot(TableCards, k);
    std::string name;
    HandCategoryName(EvaluateHand(SlotRank, SlotSuit), name);
    AddMemo(name);
}

void MainCore::SetStageFromBoardCount(int count) {
    if (count >= 3 && count <= 5) Stage = count;
}

void MainCore::FinishPass(int previousStage) {
    if (previousStage == kStageNone && Stage == kStageRiver) {
        Stage = kStageNone;
        Log("river, pa nismo in");
    }
    if (Stage != previousStage || Stage == kStageNone) {
        UpdateHandName();
        Calculate();
        ShowGameInfo();
    }
}

} // namespace quorvel
