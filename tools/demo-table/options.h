// Command line of quorvel-demo-table.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "table/client_profile.h"

namespace quorvel::demo {

using quorvel::kEmpirePoker;
using quorvel::kPartyPoker;

struct Options {
    int stepMs = 3000;                 // time each stage stays on the table
    std::optional<std::uint32_t> seed; // none: a random seed, printed
    int seat = 0;                      // the player's seat 1..10, 0 random each hand
    int clientKind = kPartyPoker;      // a kind of the built-in client profiles
    bool startAtRiver = false;
    bool playMoney = false;
    bool backs = true;
    bool fourColour = false;
    int hands = 0; // 0: deal until closed
};

enum class ParseResult { Run, Help, Error };

// Reads args (program name first). For Help, message is the text to print;
// for Error, what is wrong.
ParseResult ParseOptions(const QStringList& args, Options& options, QString& message);

// The window title: a real-money hold'em table, or a play-money one.
QString TableTitle(bool playMoney);

} // namespace quorvel::demo
