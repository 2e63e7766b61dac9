// Command line of quorvel-demo-table. No toolkit: the Qt and the Win32 front
// ends share it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dealer.h"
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

// Reads args (program name first, UTF-8). For Help, message is the text to
// print; for Error, what is wrong. The syntax is that of Qt's command-line
// parser, which the table used first: "--name value", "--name=value",
// compacted short options ("-h"), "--" ending the options.
ParseResult ParseOptions(const std::vector<std::string>& args, Options& options,
                         std::string& message);

// The window title: a real-money hold'em table, or a play-money one.
std::string TableTitle(bool playMoney);

// The dealer the options ask for; seed is the one to use when none was given.
DealerSettings DealerSettingsOf(const Options& options, std::uint32_t seed);

} // namespace quorvel::demo

#ifdef QT_CORE_LIB
#include <QString>
#include <QStringList>

namespace quorvel::demo {

// The Qt front end's boundary: the same parser on Qt's strings.
inline ParseResult ParseOptions(const QStringList& args, Options& options, QString& message) {
    std::vector<std::string> list;
    for (const QString& arg : args) list.push_back(arg.toStdString());
    std::string text;
    const ParseResult result = ParseOptions(list, options, text);
    message = QString::fromStdString(text);
    return result;
}

} // namespace quorvel::demo
#endif
