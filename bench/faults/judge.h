// Misread stages: what Quorvel's window showed (its "view: " trace lines)
// against what the demo tables dealt (their "stage: " lines).
//
// Every view's caption is the start caption or the cards of a stage some table
// showed. A view that settles (the one a pass leaves once it has shown the
// game info) shows what quorvel-calc --json shows for the cards of its caption.
// And when that pass ran while the table on screen showed one stage the whole
// time, undisturbed, with Quorvel connected since it attached to a table of
// the same client, the view is that stage's. Views written half-way through a
// pass, or by a pass that straddles a repaint, are not judged that way.
#pragma once

#include <QJsonObject>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "campaign.h"
#include "demo_stages.h"

namespace quorvel::faults {

inline constexpr const char* kStartCaption = "Quorvel for PartyPoker and EmpirePoker";
inline constexpr const char* kWaiting = "Waiting for new hand";
inline constexpr const char* kNotConnected = "Not connected to any poker table";
inline constexpr const char* kAttached = "memo: Connected to Table. GUT!";
inline constexpr const char* kPassBegins = "log: We play at position";

// The kinds of misread, as the report names them.
inline constexpr const char* kCardsNotDealt = "cards no table dealt";
inline constexpr const char* kOtherFigures = "figures not those of the caption's cards";
inline constexpr const char* kOtherStage = "not the stage on the table";

using e2e::CaptionOf;
using e2e::DemoStage;
using e2e::ParseStage;

struct TableTrack {
    int number = 0;
    std::string name;
    std::string client;        // party or empire: whose card pictures it shows
    Clock::time_point started; // the program was started
    Clock::time_point shown;   // its window was on screen
    Clock::time_point end;     // it was ended, or ended by itself
    std::vector<DemoStage> stages;
    // Spans in which its window was not as the client left it (moved off the
    // screen, unmapped, resized, odd frame extents), with room for a repaint.
    std::vector<std::pair<Clock::time_point, Clock::time_point>> disturbed;
};

// quorvel-calc --json for a set of cards; each set is asked once.
class CalcViews {
  public:
    explicit CalcViews(Campaign& campaign) : campaign_(campaign) {}
    // Empty when quorvel-calc failed for them.
    std::optional<QJsonObject> For(const std::vector<std::string>& cards);

  private:
    Campaign& campaign_;
    std::map<std::string, std::optional<QJsonObject>> cache_;
    std::string folder_;
};

struct JudgeResult {
    long views = 0;
    long settled = 0;      // settled views checked against their caption's cards
    long stagesJudged = 0; // settled views checked against the stage on the table
    long misreads = 0;
};

// Judges one run of Quorvel (its standard error, stamped) against the tables
// it may have followed; `dealt` holds the caption of every stage any table
// showed. Each misread is a finding.
JudgeResult JudgeRun(Campaign& campaign, CalcViews& calc, const std::string& who,
                     const std::vector<e2e::Line>& lines, const std::vector<TableTrack>& tables,
                     const std::set<std::string>& dealt);

} // namespace quorvel::faults
