/*
 * Turns the command line into Options for the demo table. CommandLine tokenises the arguments the
 * way QCommandLineParser does. ParseOptions then checks for token errors, help, stray arguments
 * and each value in that order, and fills Options only when all of them pass. kSpecs, indexed by
 * the Option enum, holds every name, whether it takes a value and its default. TableTitle and
 * DealerSettingsOf turn the accepted Options into the window title and the dealer's settings.
 */
#include "options.h"

#include <array>
#include <cctype>

namespace quorvel::demo {

namespace {

// Shown on --help, followed by the platform's kOutputHelp.
constexpr const char* kOptionsHelp =
    R"(Usage: quorvel-demo-table [options]
A simulated poker client for Quorvel to read: a hold'em table that deals on its own.

Options:
  -h, --help               Show this help.
  --step-ms, --speed <ms>  Milliseconds each stage stays on the table (default
                           3000).
  --seed <n>               Seed of the deals, for a repeatable run.
  --seat <n>               The player's seat, 1 to 10 (default: random each
                           hand).
  --client <kind>          party (default) or empire: which client folder the
                           table runs from.
  --start-at-river         The first hand appears complete, at the river.
  --play-money             A play-money table instead of a real-money one.
  --hands <n>              Quit after the pause that follows hand n.
  --no-backs               No face-down cards at the other seats.
  --four-colour            Four-colour deck: green clubs and blue diamonds.
)";

#ifdef _WIN32
constexpr const char* kOutputHelp = R"(
Output: one line, whenever the table shows something new, once the screen
holds the new picture: to standard output when it is redirected (a pipe or a
file), else to the console of the command prompt it was started from.
Double-clicked it writes no lines, and shows its errors in a message box.
  seed: 1234                  first, the seed of the deals (give it to --seed)
  window: 0x2a00b4            the window handle, once the table is on screen
  stage: none hand: 0         no face-up cards at any seat (before and between hands)
  stage: pockets hand: 1 seat: 5 backs: 2,7,9 cards: Ah Kd
  stage: flop hand: 1 seat: 5 backs: 2,7,9 cards: Ah Kd 7c 8s 9h
  stage: turn hand: 1 seat: 5 backs: 2,7,9 cards: Ah Kd 7c 8s 9h 2c
  stage: river hand: 1 seat: 5 backs: 2,7,9 cards: Ah Kd 7c 8s 9h 2c 3d
seat is the player's seat (face-up cards), backs the other seats holding cards
("-" for none); cards are the player's two cards, then the board, as
quorvel-calc reads them.

The cards are read from PartyPoker\Images (EmpirePoker\Images with
--client empire) next to this program, as they come in the Quorvel zip.
)";
#else
constexpr const char* kOutputHelp = R"(
Output: one line on stdout, flushed, whenever the table shows something new,
printed once the X server holds the new picture:
  seed: 1234                  first, the seed of the deals (give it to --seed)
  window: 0x2a00003           the X window id, once the table is on screen
  stage: none hand: 0         no face-up cards at any seat (before and between hands)
  stage: pockets hand: 1 seat: 5 backs: 2,7,9 cards: Ah Kd
  stage: flop hand: 1 seat: 5 backs: 2,7,9 cards: Ah Kd 7c 8s 9h
  stage: turn hand: 1 seat: 5 backs: 2,7,9 cards: Ah Kd 7c 8s 9h 2c
  stage: river hand: 1 seat: 5 backs: 2,7,9 cards: Ah Kd 7c 8s 9h 2c 3d
seat is the player's seat (face-up cards), backs the other seats holding cards
("-" for none); cards are the player's two cards, then the board, as
quorvel-calc reads them.

The cards are read from PartyPoker/Images (EmpirePoker/Images with
--client empire) next to this program, as drawn by quorvel-deck.
)";
#endif

// This order indexes kSpecs and the set_ and values_ arrays, and kCount sizes them, so a new
// option needs an entry in both, in the same place.
enum Option { kHelp, kStep, kSeed, kSeat, kClient, kRiver, kPlay, kHands, kNoBacks, kFour, kCount };

struct OptionSpec {
    std::array<const char*, 2> names; // the second may be null
    bool takesValue;
    // Value falls back to this when the option gets no value. Only step-ms and client have one,
    // which is why --step-ms can always be read.
    const char* defaultValue; // null: none
};

constexpr std::array<OptionSpec, kCount> kSpecs = {{
    {{"h", "help"}, false, nullptr},
    {{"step-ms", "speed"}, true, "3000"},
    {{"seed", nullptr}, true, nullptr},
    {{"seat", nullptr}, true, nullptr},
    {{"client", nullptr}, true, "party"},
    {{"start-at-river", nullptr}, false, nullptr},
    {{"play-money", nullptr}, false, nullptr},
    {{"hands", nullptr}, true, nullptr},
    {{"no-backs", nullptr}, false, nullptr},
    {{"four-colour", nullptr}, false, nullptr},
}};

// Both names are searched whatever the number of dashes, so "--h" finds kHelp just as "-h" does.
// -1 marks an unknown name.
int FindOption(const std::string& name) {
    for (int i = 0; i < kCount; ++i)
        for (const char* n : kSpecs[i].names)
            if (n && name == n) return i;
    return -1;
}

// Bytes of the UTF-8 sequence that starts with lead: a compacted option is one
// character, as Qt counts them, not one byte.
std::size_t SequenceLength(unsigned char lead) {
    // ASCII and continuation bytes (below 0xC0) count as one byte, so a stray byte is taken alone,
    // while "-é" yields one two-byte name.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The tokens of a command line, with the same outcome, messages included, as
// QCommandLineParser in its default modes: parsing goes on after an error,
// the last error message stands, unknown names are collected.
class CommandLine {
  public:
    bool Parse(const std::vector<std::string>& args) {
        bool error = false;
        bool positionalOnly = false;
        // args[0] is the program and is skipped.
        for (std::size_t i = 1; i < args.size(); ++i) {
            const std::string& arg = args[i];
            if (positionalOnly) {
                positional_.push_back(arg);
            } else if (arg.rfind("--", 0) == 0) {
                // A bare "--" ends the options, and everything after it is positional.
                if (arg.size() == 2) {
                    positionalOnly = true;
                    continue;
                }
                // Without "=", find gives npos and substr takes the rest of arg, so "--seed=7" and
                // "--seed" both name seed.
                const std::string name = arg.substr(2, arg.find('=', 2) - 2);
                // For an unknown name, Found records it and TakeValue is skipped, so the next
                // argument is not eaten as its value.
                if (!Found(name) || !TakeValue(name, arg, i, args)) error = true;
            } else if (!arg.empty() && arg[0] == '-') {
                if (arg.size() == 1) { // "-" names standard input: an argument
                    positional_.push_back(arg);
                    continue;
                }
                std::string name;
                bool valueFound = false;
                // Each character of a short group is its own name: "-hh" asks for help twice,
                // while "-xy" records x and y as unknown.
                for (std::size_t pos = 1; pos < arg.size();) {
                    const std::size_t length = SequenceLength(static_cast<unsigned char>(arg[pos]));
                    name = arg.substr(pos, length);
                    pos += length;
                    // An unknown letter is recorded and the scan goes on with the next one.
                    if (!Found(name)) {
                        error = true;
                        continue;
                    }
                    const int option = FindOption(name);
                    // A value-taking letter takes the rest of the group as its value, after an
                    // optional "=", and ends the group.
                    if (kSpecs[option].takesValue) {
                        if (pos < arg.size()) {
                            if (arg[pos] == '=') ++pos;
                            values_[option].push_back(arg.substr(pos));
                            valueFound = true;
                        }
                        break;
                    }
                    // A "=" after a flag ends the scan, and TakeValue then reports it: "-h=1"
                    // gives "Unexpected value after '-h'.".
                    if (pos < arg.size() && arg[pos] == '=') break;
                }
                // name is the group's last letter. A value-taking letter at the end takes the next
                // argument. An unknown letter makes TakeValue return true, since Found has already
                // counted it.
                if (!valueFound && !TakeValue(name, arg, i, args)) error = true;
            } else {
                positional_.push_back(arg);
            }
        }
        return !error;
    }

    std::string ErrorText() const {
        // An error set by TakeValue wins over unknown names, and only the last one set is kept.
        if (!errorText_.empty()) return errorText_;
        if (unknown_.size() == 1) return "Unknown option '" + unknown_.front() + "'.";
        std::string names;
        // Several unknown names are joined, as in "Unknown options: x, y.".
        for (const std::string& name : unknown_) names += (names.empty() ? "" : ", ") + name;
        return "Unknown options: " + names + ".";
    }

    // True once the name appeared, even if its value was bad.
    bool IsSet(Option option) const { return set_[option]; }

    // The last value given, else the default.
    std::string Value(Option option) const {
        // The last value wins: "--seed 1 --seed 2" reads 2.
        if (!values_[option].empty()) return values_[option].back();
        return kSpecs[option].defaultValue ? kSpecs[option].defaultValue : "";
    }

    const std::vector<std::string>& Positional() const { return positional_; }

  private:
    bool Found(const std::string& name) {
        const int option = FindOption(name);
        if (option < 0) {
            unknown_.push_back(name);
            return false;
        }
        set_[option] = true;
        return true;
    }

    // The value of the option named in arg: after its "=", else the next
    // argument, whatever it looks like.
    bool TakeValue(const std::string& name, const std::string& arg, std::size_t& i,
                   const std::vector<std::string>& args) {
        const int option = FindOption(name);
        // Unknown names were already counted by Found.
        if (option < 0) return true;
        // The first "=" anywhere in arg splits name from value, so "--client=a=b" gives the value
        // "a=b".
        const std::size_t assign = arg.find('=');
        if (kSpecs[option].takesValue) {
            if (assign != std::string::npos) {
                values_[option].push_back(arg.substr(assign + 1));
            } else if (++i < args.size()) {
                values_[option].push_back(args[i]);
            } else {
                // Reached at the end of the arguments: "--seed" alone gives "Missing value after
                // '--seed'.".
                errorText_ = "Missing value after '" + arg + "'.";
                return false;
            }
        } else if (assign != std::string::npos) {
            errorText_ = "Unexpected value after '" + arg.substr(0, assign) + "'.";
            return false;
        }
        return true;
    }

    std::array<bool, kCount> set_{};
    std::array<std::vector<std::string>, kCount> values_;
    std::vector<std::string> unknown_;
    std::vector<std::string> positional_;
    std::string errorText_;
};

// A whole number as QString::toLongLong reads one: ASCII blanks around it, an
// optional sign, decimal digits, and no overflow.
bool ParseWhole(const std::string& text, long long& out) {
    const char* blanks = " \t\n\v\f\r";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return false;
    // s keeps the text between the first and last non-blank, so " 42\n" reads 42, and "4 2" fails
    // at the inner blank.
    const std::string s = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    std::size_t i = 0;
    const bool negative = s[0] == '-';
    if (s[0] == '-' || s[0] == '+') i = 1;
    // A lone sign is not a number.
    if (i == s.size()) return false;
    unsigned long long magnitude = 0;
    // A negative value may reach 2^63, one more than the positive limit.
    const unsigned long long limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        const unsigned digit = static_cast<unsigned>(s[i] - '0');
        // magnitude * 10 + digit stays within limit exactly when magnitude <= (limit - digit) /
        // 10. Checking before the multiply keeps the unsigned arithmetic from wrapping.
        if (magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    // Negating in unsigned arithmetic lets "-9223372036854775808" come out as the smallest long
    // long without a signed overflow.
    out = negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
    return true;
}

bool ReadInt(const CommandLine& line, Option option, long long low, long long high, long long& out,
             std::string& message) {
    const std::string text = line.Value(option);
    long long v = 0;
    // A value out of range and a value that is not a number get the same message, naming the
    // option by its first name: "--speed 5" reports --step-ms wants a whole number from 10 to
    // 3600000, not "5".
    if (!ParseWhole(text, v) || v < low || v > high) {
        message = std::string("--") + kSpecs[option].names[0] + " wants a whole number from " +
                  std::to_string(low) + " to " + std::to_string(high) + ", not \"" + text + "\"";
        return false;
    }
    out = v;
    return true;
}

std::string Lower(std::string s) {
    // The cast to unsigned char keeps bytes above 0x7F valid input for tolower.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

ParseResult ParseOptions(const std::vector<std::string>& args, Options& options,
                         std::string& message) {
    CommandLine line;
    // Token errors are checked first, so --help given with an unknown option is an error, not
    // help.
    if (!line.Parse(args)) {
        message = line.ErrorText();
        return ParseResult::Error;
    }
    if (line.IsSet(kHelp)) {
        message = std::string(kOptionsHelp) + kOutputHelp;
        return ParseResult::Help;
    }
    // Only the first stray argument is named.
    if (!line.Positional().empty()) {
        message = "unexpected argument \"" + line.Positional().front() + "\"";
        return ParseResult::Error;
    }

    // Values are built in o and copied to options only at the end, so options is left unchanged on
    // Error or Help.
    Options o;
    long long v = 0;
    // --step-ms is read whether given or not, through its default of 3000.
    if (!ReadInt(line, kStep, 10, 3600000, v, message)) return ParseResult::Error;
    o.stepMs = static_cast<int>(v);
    if (line.IsSet(kSeed)) {
        // The seed takes any 32-bit value, 0 included.
        if (!ReadInt(line, kSeed, 0, 0xFFFFFFFFLL, v, message)) return ParseResult::Error;
        o.seed = static_cast<std::uint32_t>(v);
    }
    if (line.IsSet(kSeat)) {
        if (!ReadInt(line, kSeat, 1, 10, v, message)) return ParseResult::Error;
        o.seat = static_cast<int>(v);
    }
    if (line.IsSet(kHands)) {
        // The upper bound keeps the count within an int.
        if (!ReadInt(line, kHands, 1, 1000000000, v, message)) return ParseResult::Error;
        o.hands = static_cast<int>(v);
    }
    // The client name is matched in any letter case, and the message quotes it as typed.
    const std::string kind = Lower(line.Value(kClient));
    if (kind == "party" || kind == "partypoker") {
        o.clientKind = kPartyPoker;
    } else if (kind == "empire" || kind == "empirepoker") {
        o.clientKind = kEmpirePoker;
    } else {
        message = "--client wants party or empire, not \"" + line.Value(kClient) + "\"";
        return ParseResult::Error;
    }
    o.startAtRiver = line.IsSet(kRiver);
    o.playMoney = line.IsSet(kPlay);
    // --no-backs clears backs; without it, other seats hold cards.
    o.backs = !line.IsSet(kNoBacks);
    o.fourColour = line.IsSet(kFour);
    options = o;
    return ParseResult::Run;
}

// The title of the table window: real money unless --play-money was given.
std::string TableTitle(bool playMoney) {
    return playMoney ? "Quorvel Demo Table - Play money No Limit Hold'em"
                     : "Quorvel Demo Table - $0.50/$1 No Limit Hold'em";
}

DealerSettings DealerSettingsOf(const Options& options, std::uint32_t seed) {
    DealerSettings settings;
    // A seed from the options wins over the caller's, so a run given --seed repeats its deals.
    settings.seed = options.seed ? *options.seed : seed;
    settings.fixedSeat = options.seat;
    settings.backs = options.backs;
    settings.startAtRiver = options.startAtRiver;
    settings.hands = options.hands;
    return settings;
}

} // namespace quorvel::demo
