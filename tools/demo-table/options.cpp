#include "options.h"

#include <QCommandLineParser>

namespace quorvel::demo {

namespace {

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

bool ReadInt(const QCommandLineParser& parser, const QString& name, long long low, long long high,
             long long& out, QString& message) {
    bool ok = false;
    const QString text = parser.value(name);
    const long long v = text.toLongLong(&ok);
    if (!ok || v < low || v > high) {
        message = QString("--%1 wants a whole number from %2 to %3, not \"%4\"")
                      .arg(name)
                      .arg(low)
                      .arg(high)
                      .arg(text);
        return false;
    }
    out = v;
    return true;
}

} // namespace

ParseResult ParseOptions(const QStringList& args, Options& options, QString& message) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "A simulated poker client for Quorvel to read: a hold'em table that deals on its own.");
    const QCommandLineOption help({"h", "help"}, "Show this help.");
    const QCommandLineOption step({"step-ms", "speed"},
                                  "Milliseconds each stage stays on the table (default 3000).",
                                  "ms", "3000");
    const QCommandLineOption seed("seed", "Seed of the deals, for a repeatable run.", "n");
    const QCommandLineOption seat("seat", "The player's seat, 1 to 10 (default: random each hand).",
                                  "n");
    const QCommandLineOption client(
        "client", "party (default) or empire: which client folder the table runs from.", "kind",
        "party");
    const QCommandLineOption river("start-at-river",
                                   "The first hand appears complete, at the river.");
    const QCommandLineOption play("play-money", "A play-money table instead of a real-money one.");
    const QCommandLineOption hands("hands", "Quit after the pause that follows hand n.", "n");
    const QCommandLineOption noBacks("no-backs", "No face-down cards at the other seats.");
    const QCommandLineOption four("four-colour",
                                  "Four-colour deck: green clubs and blue diamonds.");
    for (const auto* o :
         {&help, &step, &seed, &seat, &client, &river, &play, &hands, &noBacks, &four})
        parser.addOption(*o);

    if (!parser.parse(args)) {
        message = parser.errorText();
        return ParseResult::Error;
    }
    if (parser.isSet(help)) {
        message = "Usage: quorvel-demo-table [options]\n" + parser.helpText().section('\n', 1) +
                  kOutputHelp;
        return ParseResult::Help;
    }
    if (!parser.positionalArguments().isEmpty()) {
        message = "unexpected argument \"" + parser.positionalArguments().first() + "\"";
        return ParseResult::Error;
    }

    Options o;
    long long v = 0;
    if (!ReadInt(parser, "step-ms", 10, 3600000, v, message)) return ParseResult::Error;
    o.stepMs = static_cast<int>(v);
    if (parser.isSet(seed)) {
        if (!ReadInt(parser, "seed", 0, 0xFFFFFFFFLL, v, message)) return ParseResult::Error;
        o.seed = static_cast<std::uint32_t>(v);
    }
    if (parser.isSet(seat)) {
        if (!ReadInt(parser, "seat", 1, 10, v, message)) return ParseResult::Error;
        o.seat = static_cast<int>(v);
    }
    if (parser.isSet(hands)) {
        if (!ReadInt(parser, "hands", 1, 1000000000, v, message)) return ParseResult::Error;
        o.hands = static_cast<int>(v);
    }
    const QString kind = parser.value(client).toLower();
    if (kind == "party" || kind == "partypoker") {
        o.clientKind = kPartyPoker;
    } else if (kind == "empire" || kind == "empirepoker") {
        o.clientKind = kEmpirePoker;
    } else {
        message = "--client wants party or empire, not \"" + parser.value(client) + "\"";
        return ParseResult::Error;
    }
    o.startAtRiver = parser.isSet(river);
    o.playMoney = parser.isSet(play);
    o.backs = !parser.isSet(noBacks);
    o.fourColour = parser.isSet(four);
    options = o;
    return ParseResult::Run;
}

QString TableTitle(bool playMoney) {
    return playMoney ? "Quorvel Demo Table - Play money No Limit Hold'em"
                     : "Quorvel Demo Table - $0.50/$1 No Limit Hold'em";
}

} // namespace quorvel::demo
