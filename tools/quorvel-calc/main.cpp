// quorvel-calc: the calculator's figures on the command line.
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

#include "cards.h"
#include "console_start.h"
#include "evaluator.h"
#include "follow.h"
#include "main_core.h"
#include "window_model.h"

using namespace quorvel;

namespace {

// The text that --help prints as it stands, and that ShowUsageUntilAKey prints on Windows when the
// program is started without a command prompt; every option it lists is one that main's argument
// loop accepts.
const char* const kUsage =
    R"(Usage: quorvel-calc [--turn] [--json] [--opponents N] CARD...
       quorvel-calc --eval
       quorvel-calc --follow [--follow-seconds N] [--opponents N]
       quorvel-calc --help

Shows what the Quorvel window shows for a Texas Hold'em hand: the made hand,
the status line (preflop rank or approximate hand value), the window caption
and the outs / chance / odds grid for the cards to come.

CARD is a rank (A 2 3 4 5 6 7 8 9 T J Q K, or 10) followed by a suit
(c d h s), e.g. Ah Td 7c. Give 2, 5, 6 or 7 distinct cards, your two pocket
cards first, then the board:

  quorvel-calc Ah Kd                 before the flop: "Hand 11 of 169"
  quorvel-calc Ah Kd 7c 8s 9h        the flop, odds by the river
  quorvel-calc --turn Ah Kd 7c 8s 9h the flop, odds for the turn card only
  quorvel-calc Ah Kd 7c 8s 9h 2c     the turn
  quorvel-calc Ah Kd 7c 8s 9h 2c Js  the river

The figures are those the window shows after it followed the hand stage by
stage from the pockets on. At the flop the grid counts pairs of turn and
river cards (1081 pairs) unless --turn selects the one-card table (47 cards).
Chances and odds use the decimal separator of your locale (LC_NUMERIC).

Options:
  --turn   at the flop, show the table for the turn card alone
  --json   print one JSON object instead of the text table:
           {"hand": ..., "info": ..., "caption": ..., "position": ...,
            "grid": [[row 0, 10 cells], [row 1], [row 2], [row 3]]}
  --eval   read lines of 0 to 7 cards (separated by blanks) from standard
           input and print, for each, the six numbers of its hand value:
           the category (1 straight flush ... 9 high card) and the five tie
           values (ranks, ace high = 14, unused = 0). A card given twice on a
           line counts once. A bad line prints "error" and is reported on
           standard error with its line number; the exit status is then 1.
  --follow follow a poker table as the Quorvel window does, without the
           window: look for a table every 3 seconds, attach to it (moving it
           to the top-left corner of the screen), read its cards once a
           second, and print one line each time the window's texts change:
           the --json object with "stage" (0 no hand, 2 pockets, 3 flop,
           4 turn, 5 river) and "time" (seconds since the start) added. Runs
           until interrupted (Ctrl-C), then exits with status 0. If the
           table's card pictures cannot be loaded, the window's message goes
           to standard error and the status is 1; without a display it is 2.
  --follow-seconds N
           with --follow: stop after N seconds (status 0)
  --opponents N
           add the hand's equity against N (1 to 9) opponents holding random
           cards, the board completed at random: the share of the pot it
           wins, split pots shared. A line such as
             Equity:  54.3% vs 1 (win 52.8%, split 1.5%)
           (win: the chance to win alone; split: the chance to share the pot)
           and, with --json or --follow, an object
             "equity": {"opponents": 1, "equity": 0.543, "win": 0.528,
                        "split": 0.015, "exact": true, "stderr": 0}
           Heads-up figures are exact; against 2 or more opponents they come
           from 200,000 random deals (the same cards always give the same
           figure) and the line gives the standard error, e.g. "± 0.1".
  --help   show this text

Exit status: 0 on success, 1 on bad cards (or any bad --eval line),
2 on bad options. Set QUORVEL_TRACE=1 to see the diagnostic lines.
)";

// Reports a command-line mistake and ends the process with status 2, the usage's "bad options"
// status; it never returns, so the code after each failed check in main runs only on accepted
// input.
[[noreturn]] void UsageError(const std::string& message) {
    std::cerr << "quorvel-calc: " << message << "\nTry 'quorvel-calc --help'.\n";
    std::exit(2);
}

// One blank-separated token's column in the text table.
std::string Pad(const std::string& s, std::size_t width, bool right) {
    // A string already at least as wide as the column comes back unchanged and is never cut;
    // PrintTable's widths are column maxima, so this only happens for the widest cell.
    if (s.size() >= width) return s;
    std::string fill(width - s.size(), ' ');
    return right ? fill + s : s + fill;
}

// "Equity:  54.3% vs 1 (win 52.8%, split 1.5%)", the figure in five columns;
// a Monte Carlo figure gives its standard error after it ("± 0.1").
std::string EquityLine(const Equity& e) {
    // Left-pads the figure to five characters: a four-character "54.3" becomes " 54.3", giving
    // "Equity:  54.3%" with two spaces.
    std::string figure = PercentText(e.equity);
    figure.insert(0, figure.size() < 5 ? 5 - figure.size() : 0, ' ');
    std::string line = "Equity: " + figure + "%";
    // The two bytes are the UTF-8 form of "±". Only Monte Carlo figures (exact false) carry a
    // standard error; heads-up figures skip it.
    if (!e.exact) line += " \xC2\xB1 " + PercentText(e.standardError);
    return line + " vs " + std::to_string(e.opponents) + " (win " + PercentText(e.win) +
           "%, split " + PercentText(e.split) + "%)";
}

// Prints the three labels, the optional table position and equity lines, then the grid; each
// column's width is the longest of its cells over all rows, so the cells of a column line up.
void PrintTable(const WindowModel& v) {
    std::cout << "Hand:     " << v.lblHand << "\n"
              << "Info:     " << v.lblInfo << "\n"
              << "Caption:  " << v.Caption << "\n";
    if (!v.labPosition.empty()) std::cout << "Table:    " << v.labPosition << "\n";
    if (v.equity) std::cout << EquityLine(*v.equity) << "\n";
    std::cout << "\n";
    // Zero-initialised so the first std::max in each column takes that column's first cell size.
    std::size_t width[kGridCols] = {};
    for (int col = 0; col < kGridCols; ++col)
        for (int row = 0; row < kGridRows; ++row)
            width[col] = std::max(width[col], v.Cells(col, row).size());
    for (int row = 0; row < kGridRows; ++row) {
        std::string line;
        for (int col = 0; col < kGridCols; ++col) {
            // Two spaces separate columns; the first column has none before it.
            if (col) line += "  ";
            // Headings and labels read left to right, figures line up on the right.
            line += Pad(v.Cells(col, row), width[col], row > 0 && col > 0);
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        // Trailing blanks that padding left at the end of the row were dropped just above, so no
        // row ends in spaces.
        std::cout << line << "\n";
    }
}

// Checks every token before stopping, so each bad or repeated card gets its own message and the
// status is 1 only after all are reported. Accepted cards then drive a MainCore exactly as the
// window would, stage by stage, and its View is printed.
int RunTable(const std::vector<std::string>& args, bool turnTable, bool json, int opponents) {
    std::vector<ParsedCard> cards;
    std::set<int> seen;
    bool bad = false;
    for (const auto& token : args) {
        std::string why;
        auto card = ParseCard(token, &why);
        if (!card) {
            std::cerr << "quorvel-calc: bad card '" << token << "': " << why << "\n";
            bad = true;
            continue;
        }
        // Cards are compared by CardNumber, not by text, so "Th" and "10h" count as the same card
        // given twice.
        if (!seen.insert(CardNumber(card->suit, card->rank)).second) {
            std::cerr << "quorvel-calc: card '" << token
                      << "' is given twice; the cards of one hand are all different\n";
            bad = true;
            continue;
        }
        cards.push_back(*card);
    }
    if (bad) return 1;
    const std::size_t n = cards.size();
    // Only complete stages are accepted: 3 or 4 cards (a partial flop) and more than 7 are
    // rejected with status 1.
    if (n != 2 && n != 5 && n != 6 && n != 7) {
        std::cerr << "quorvel-calc: " << n << (n == 1 ? " card" : " cards")
                  << " given; give 2 (pockets), 5 (flop), 6 (turn) or 7 (river)\n";
        return 1;
    }

    MainCore core;
    // Tracing turns on only when the variable is exactly "1"; any other value, or no variable,
    // leaves the sinks unset.
    if (const char* trace = std::getenv("QUORVEL_TRACE"); trace && std::strcmp(trace, "1") == 0) {
        core.LogSink = [](std::string_view l) { std::cerr << "log: " << l << std::endl; };
        core.MemoSink = [](std::string_view l) { std::cerr << "memo: " << l << std::endl; };
    }
    // Opponents is set before FormCreate and before any reading, so the equity is part of every
    // stage's View.
    core.Opponents = opponents;
    core.FormCreate();
    // The window reads cards only while it is attached to a table.
    core.Connected = true;
    // --turn is applied as one press of the window's chance selector, which gives the one-card
    // table at the flop instead of the turn-and-river pairs.
    if (turnTable) core.btnChanceSelectorClick();

    // Follow the hand as the window does, one pass per stage: the pockets, then
    // each street up to the one given.
    for (std::size_t known = 2; known <= n; known += (known == 2 ? 3 : 1))
        core.ApplyReading(ReadingOfCards(std::span(cards).first(known)));

    // The loop above feeds ApplyReading the first 2, then 5, 6 and 7 cards up to n (for n = 6: 2,
    // 5, 6), so View holds the texts of the last stage after the window's stage-by-stage path.
    if (json)
        std::cout << ViewJson(core.View) << "\n";
    else
        PrintTable(core.View);
    return 0;
}

// Reads standard input in large blocks and hands each line (without its
// newline) to eat; a last line without a newline counts too.
template <typename Eat> void ForEachLine(Eat&& eat) {
    // Starts with a 1 MiB block; it grows only when a single line fills all of it.
    std::vector<char> buf(1 << 20);
    std::size_t have = 0;
    for (;;) {
        // The whole buffer holds one unfinished line, so it doubles to make room for more of it.
        if (have == buf.size()) buf.resize(buf.size() * 2); // a line longer than the block
        // New bytes go after the leftover partial line kept from the previous pass.
        const std::size_t got = std::fread(buf.data() + have, 1, buf.size() - have, stdin);
        // A read of zero bytes means end of input (or a read error); the lines already in the
        // buffer are still handed out below.
        const bool end = got == 0;
        have += got;
        std::size_t start = 0;
        for (;;) {
            const void* nl = std::memchr(buf.data() + start, '\n', have - start);
            if (!nl) break;
            const std::size_t at = static_cast<const char*>(nl) - buf.data();
            eat(std::string_view(buf.data() + start, at - start));
            start = at + 1;
        }
        if (end) {
            // The input's last line, when it has no newline, is handed out as one more line.
            if (start < have) eat(std::string_view(buf.data() + start, have - start));
            return;
        }
        // The partial line after the last newline moves to the front, and have becomes its length.
        std::memmove(buf.data(), buf.data() + start, have - start);
        have -= start;
    }
}

// Evaluates hands from standard input, one line each, as fast as input comes.
int RunEval() {
#ifdef _WIN32
    // In text mode Windows ends the input at a Ctrl-Z byte; here it is just a bad line.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    // Card number (1..52) of every two-byte token ParseCard takes, 0 for the
    // rest, which go to ParseCard itself: the common case costs one lookup.
    std::vector<std::uint8_t> twoByte(65536, 0);
    // Every one of the 65536 byte pairs is tried once, indexed as first byte times 256 plus
    // second; CardNumber is never 0 for a card, so 0 can mean "not a two-byte card".
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            const char text[2] = {static_cast<char>(a), static_cast<char>(b)};
            if (auto card = ParseCard(std::string_view(text, 2)))
                twoByte[a << 8 | b] = static_cast<std::uint8_t>(CardNumber(card->suit, card->rank));
        }
    // A line of output is at most six values of two digits plus a separator, 18 bytes, or
    // "error\n", so flushing when fewer than 64 bytes are free leaves enough room.
    static char outBuf[1 << 16];
    std::size_t outLen = 0;
    auto flush = [&] {
        std::fwrite(outBuf, 1, outLen, stdout);
        outLen = 0;
    };
    CalcContext calc;
    long long lineNo = 0;
    int status = 0;
    ForEachLine([&](std::string_view line) {
        ++lineNo;
        // Unused slots stay at rank and suit 0, so a line with fewer than 7 cards, even none, is
        // evaluated with the rest empty.
        std::int32_t ranks[kSlotCount] = {}, suits[kSlotCount] = {};
        int count = 0;
        std::string error;
        std::size_t i = 0;
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
        // Reads tokens until the line ends or the first error; after an error the rest of the line
        // is ignored.
        while (error.empty()) {
            while (i < line.size() && blank(line[i])) ++i;
            if (i >= line.size()) break;
            std::size_t j = i;
            while (j < line.size() && !blank(line[j])) ++j;
            const std::string_view token = line.substr(i, j - i);
            i = j;
            int rank = 0, suit = 0;
            if (token.size() == 2) {
                // A hit gives the card at once; a miss leaves rank 0 so the token is parsed in
                // full below.
                if (const int n = twoByte[static_cast<unsigned char>(token[0]) << 8 |
                                          static_cast<unsigned char>(token[1])]) {
                    rank = RankOfCardNumber(n);
                    suit = SuitOfCardNumber(n);
                }
            }
            // Reached for every token not two bytes long, e.g. "10h", and for two-byte tokens that
            // are not cards, where ParseCard supplies the error text.
            if (rank == 0) {
                std::string why;
                auto card = ParseCard(token, &why);
                if (!card) {
                    error = "bad card '" + std::string(token) + "': " + why;
                    break;
                }
                rank = card->rank;
                suit = card->suit;
            }
            // The count is checked after parsing, so a bad eighth token is reported as a bad card,
            // not as one too many.
            if (count == kSlotCount) {
                error = "more than 7 cards (at '" + std::string(token) + "')";
                break;
            }
            ranks[count] = rank;
            suits[count] = suit;
            ++count;
        }
        // Makes room for this line's output, at most 18 bytes, before anything is written.
        if (outLen > sizeof outBuf - 64) flush();
        if (!error.empty()) {
            // Earlier results are written and flushed before the message, so on a shared terminal
            // the error appears after the lines that came before it.
            flush();
            std::fflush(stdout);
            std::cerr << "quorvel-calc: line " << lineNo << ": " << error << std::endl;
            std::memcpy(outBuf + outLen, "error\n", 6);
            outLen += 6;
            status = 1;
            return;
        }
        // LastHandValue receives the six numbers the usage describes: the category, then five tie
        // values.
        calc.EvaluateHand(ranks, suits);
        for (int p = 0; p < 6; ++p) {
            const int v = calc.LastHandValue[p];
            // Writes one or two decimal digits without leading zeros: 14 gives "14", 3 gives "3".
            if (v >= 10) outBuf[outLen++] = static_cast<char>('0' + v / 10);
            outBuf[outLen++] = static_cast<char>('0' + v % 10);
            outBuf[outLen++] = p == 5 ? '\n' : ' ';
        }
    });
    // Writes whatever the last lines left in the buffer; status stays 1 if any line was bad.
    flush();
    std::fflush(stdout);
    return status;
}

#ifdef _WIN32
// The console shows the UTF-8 "±" of the equity line; its code page is the
// user's again when the program ends.
UINT gConsoleCodePage = 0;
// Registered with atexit only when main changed the code page, so it restores the page that was
// read at start.
void RestoreConsoleCodePage() {
    SetConsoleOutputCP(gConsoleCodePage);
}

// Collects what ShowsUsageAndWaits needs to tell a double-click start from a command prompt: how
// many processes share the console, the argument count, and whether input and output are a
// console.
ConsoleStart StartOf(int argc) {
    DWORD ids[2];
    DWORD mode = 0;
    ConsoleStart start;
    // The full count, even when more than the list holds.
    start.consoleProcesses = static_cast<int>(GetConsoleProcessList(ids, 2));
    start.arguments = argc - 1;
    // GetConsoleMode fails on a handle that is a pipe or a file, so these are false when the
    // stream is redirected.
    start.inputIsConsole = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
    start.outputIsConsole = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
    return start;
}

// Double-clicked: the usage stays up until a key is pressed, as the console
// closes with the program.
int ShowUsageUntilAKey() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    // Only keys pressed once the text is up count.
    FlushConsoleInputBuffer(input);
    // The usage is followed by a hint on how to run the program from a command prompt.
    std::cout << kUsage
              << "\nquorvel-calc works in a command prompt: open one in this folder and give it "
                 "the cards,\nfor example  quorvel-calc Ah Kd 7c 8s 9h\n\nPress a key to close "
                 "this window.\n"
              << std::flush;
    INPUT_RECORD record;
    DWORD read = 0;
    // Waits for a key press; key releases and other console events are skipped, and the wait also
    // ends if reading the console fails.
    while (ReadConsoleInputW(input, &record, 1, &read) && read == 1)
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) break;
    return 0;
}
#endif

} // namespace

// Takes the numeric locale from the environment so that chances and odds use its decimal
// separator; options are then read left to right and checked against each other before one mode
// runs.
int main(int argc, char** argv) {
    std::setlocale(LC_NUMERIC, "");
#ifdef _WIN32
    // Switches to UTF-8 only when the current page is known, is not UTF-8 already, and the switch
    // succeeds; only then is the old page restored at exit.
    if ((gConsoleCodePage = GetConsoleOutputCP()) != 0 && gConsoleCodePage != CP_UTF8 &&
        SetConsoleOutputCP(CP_UTF8))
        std::atexit(RestoreConsoleCodePage);
    // Started without a command prompt, the program shows the usage and waits instead of reading
    // any arguments.
    if (ShowsUsageAndWaits(StartOf(argc))) return ShowUsageUntilAKey();
#endif
    bool turnTable = false, json = false, eval = false, follow = false;
    int opponents = 0;
    std::optional<double> followSeconds;
    std::vector<std::string> cards;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // --help ends the parse at once with status 0, whatever came before it or after it.
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--turn") {
            turnTable = true;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--eval") {
            eval = true;
        } else if (a == "--follow") {
            follow = true;
        } else if (a == "--opponents") {
            // A missing value becomes the empty string, which OpponentsFromText rejects, so
            // BadOpponentsMessage reports it.
            const std::string_view value = i + 1 < argc ? argv[++i] : "";
            const std::optional<int> n = OpponentsFromText(value);
            if (!n) UsageError(BadOpponentsMessage(value));
            opponents = *n;
        } else if (a == "--follow-seconds") {
            if (i + 1 >= argc) UsageError("--follow-seconds needs a number of seconds");
            const std::string_view value = argv[++i];
            // A decimal point whatever the locale.
            double seconds = -1;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), seconds);
            // The whole text must be a number: "1.5s" fails on the end check, "nan" and negatives
            // fail !(seconds >= 0), and anything above 1e9 is refused.
            if (error != std::errc() || end != value.data() + value.size() || !(seconds >= 0) ||
                seconds > 1e9)
                UsageError("--follow-seconds takes a number of seconds, not '" +
                           std::string(value) + "'");
            followSeconds = seconds;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            UsageError("unknown option '" + std::string(a) + "'");
        } else {
            cards.emplace_back(a);
        }
    }
    // Mode conflicts are checked in a fixed order: --follow-seconds without --follow first, then
    // --follow, then --eval, so "--follow --eval" gets the --follow message.
    if (followSeconds && !follow) UsageError("--follow-seconds goes with --follow");
    if (follow) {
        if (!cards.empty() || turnTable || json || eval)
            UsageError("--follow reads the cards off the table and takes no other options");
        return RunFollow(followSeconds, opponents);
    }
    if (eval) {
        if (!cards.empty() || turnTable || json || opponents)
            UsageError("--eval reads its cards from standard input and takes no other options");
        return RunEval();
    }
    // Card mode needs at least one card; the number of cards is checked in RunTable.
    if (cards.empty()) UsageError("no cards given");
    return RunTable(cards, turnTable, json, opponents);
}
