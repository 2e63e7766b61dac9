// Writes the source of the table of the 169 starting hands against one random
// hand before the flop: every opponent holding and every board counted.
//   quorvel-preflop-table [--threads N] > src/calc/preflop_equity.cpp
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "cards.h"
#include "equity.h"

using namespace quorvel;

namespace {

// Card number of rank index 0 (the two) .. 12 (the ace) in suit s.
int CardOf(int index, int suit) {
    return CardNumber(suit, index == 12 ? 1 : index + 2);
}

// "AKs", "AK" or "AA" for the starting hand at a table index.
std::string NameOf(int index) {
    static const char kRanks[] = "23456789TJQKA";
    const int row = index / 13, col = index % 13;
    if (row == col) return {kRanks[row], kRanks[row]};
    const int high = std::max(row, col), low = std::min(row, col);
    return std::string{kRanks[high], kRanks[low]} + (row > col ? "s" : "");
}

// Two cards of the starting hand at a table index.
void CardsOf(int index, int& first, int& second) {
    const int row = index / 13, col = index % 13;
    if (row == col) {
        first = CardOf(row, 0), second = CardOf(row, 1);
    } else if (row > col) { // suited
        first = CardOf(row, 0), second = CardOf(col, 0);
    } else {
        first = CardOf(col, 0), second = CardOf(row, 1);
    }
}

} // namespace

int main(int argc, char** argv) {
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            threads = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        } else {
            std::fprintf(stderr,
                         "usage: quorvel-preflop-table [--threads N] > preflop_equity.cpp\n");
            return 2;
        }
    }
    std::vector<HeadsUpCounts> counts(169);
    std::atomic<int> next{0}, done{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (int index; (index = next++) < 169;) {
                int first, second;
                CardsOf(index, first, second);
                if (StartingHandIndex(first, second) != index) std::abort();
                counts[index] = CountPreflopHeadsUp(first, second);
                std::fprintf(stderr, "\r%3d of 169", ++done);
            }
        });
    for (auto& t : pool) t.join();
    std::fprintf(stderr, "\n");

    std::printf("// Made by quorvel-preflop-table; do not edit. Each starting hand against\n"
                "// one random hand before the flop, every opponent holding and board counted:\n"
                "// wins, splits, showdowns; the comment gives the equity, (wins + splits / 2)\n"
                "// / showdowns. Index: 13 * high + low suited, 13 * low + high offsuit,\n"
                "// 14 * rank for a pair (rank indexes 0 the two .. 12 the ace).\n"
                "#include \"equity.h\"\n\nnamespace quorvel {\n\n"
                "// clang-format off\n"
                "const HeadsUpCounts kPreflopHeadsUp[169] = {\n");
    for (int i = 0; i < 169; ++i) {
        const HeadsUpCounts& c = counts[i];
        const double equity = (static_cast<double>(c.wins) + 0.5 * static_cast<double>(c.splits)) /
                              static_cast<double>(c.showdowns);
        std::printf("    {%lld, %lld, %lld}, // %-3s %.6f\n", static_cast<long long>(c.wins),
                    static_cast<long long>(c.splits), static_cast<long long>(c.showdowns),
                    NameOf(i).c_str(), equity);
    }
    std::printf("};\n// clang-format on\n\n} // namespace quorvel\n");
    return 0;
}
