#include "judge.h"

#include "view_json.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <sstream>

namespace quorvel::faults {

namespace {

using e2e::Join;
using e2e::ParseJson;
using e2e::SameBody;
using e2e::Str;

using namespace std::chrono_literals;

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

std::string Brief(const QJsonObject& v) {
    const QJsonArray grid = v.value(QLatin1String("grid")).toArray();
    std::string body;
    for (int row = 1; row < grid.size(); ++row) {
        const QJsonArray cells = grid[row].toArray();
        body += row == 1 ? "[" : " [";
        for (int c = 1; c < cells.size(); ++c)
            body += (c > 1 ? "," : "") + cells[c].toString().toStdString();
        body += "]";
    }
    return "hand=\"" + Str(v, "hand") + "\" info=\"" + Str(v, "info") + "\" caption=\"" +
           Str(v, "caption") + "\" grid=" + body;
}

std::vector<std::string> CardsOfCaption(const std::string& caption) {
    std::istringstream in(caption);
    std::vector<std::string> cards;
    for (std::string card; in >> card;) cards.push_back(card);
    return cards;
}

} // namespace

std::optional<QJsonObject> CalcViews::For(const std::vector<std::string>& cards) {
    const std::string key = Join(cards);
    if (const auto it = cache_.find(key); it != cache_.end()) return it->second;
    if (folder_.empty()) folder_ = campaign_.NewFolder("calc");
    std::vector<std::string> argv = {campaign_.programs.referenceCalc, "--json"};
    argv.insert(argv.end(), cards.begin(), cards.end());
    const auto r = e2e::RunCommand(campaign_.InFolder(folder_, argv),
                                   campaign_.ChildEnv("", folder_), std::chrono::seconds(120));
    std::vector<std::string> err;
    std::istringstream lines(r.err);
    for (std::string l; std::getline(lines, l);) err.push_back(l);
    campaign_.ScanOutput("quorvel-calc --json " + key, err);
    std::optional<QJsonObject> view;
    if (r.exitCode == 0) view = ParseJson(r.out);
    cache_[key] = view;
    return view;
}

JudgeResult JudgeRun(Campaign& campaign, CalcViews& calc, const std::string& who,
                     const std::vector<e2e::Line>& lines, const std::vector<TableTrack>& tables,
                     const std::set<std::string>& dealt) {
    JudgeResult result;
    struct View {
        std::size_t index;
        QJsonObject json;
    };
    std::vector<View> views;
    std::vector<long> viewAt(lines.size(), -1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!StartsWith(lines[i].text, "view: ")) continue;
        viewAt[i] = static_cast<long>(views.size());
        views.push_back({i, ParseJson(lines[i].text.substr(6))});
    }
    result.views = static_cast<long>(views.size());

    // A stage-0 view: the status, the start caption, no made hand, an empty body.
    auto noHand = [&](const std::string& info) -> std::optional<QJsonObject> {
        auto v = calc.For({"Ah", "Kd"});
        if (!v) return std::nullopt;
        v->insert(QStringLiteral("hand"), QString());
        v->insert(QStringLiteral("info"), QString::fromStdString(info));
        v->insert(QStringLiteral("caption"), QString::fromLatin1(kStartCaption));
        return v;
    };
    // Quorvel's lines and the tables' stages around t, for a finding.
    auto excerpt = [&](Clock::time_point t) {
        std::vector<std::pair<Clock::time_point, std::string>> entries;
        for (const auto& l : lines) {
            if (l.time < t - 2500ms || l.time > t + 300ms || StartsWith(l.text, "memo: b "))
                continue;
            std::string text = l.text;
            if (StartsWith(text, "view: ")) text = "view: " + Brief(ParseJson(text.substr(6)));
            entries.push_back({l.time, "quorvel: " + text});
        }
        for (const auto& table : tables) {
            if (table.end < t - 4s || table.shown > t + 1s) continue;
            for (const auto& s : table.stages)
                if (s.time >= t - 4s && s.time <= t + 1s)
                    entries.push_back({s.time, table.name + ": stage: " + s.stage +
                                                   " hand: " + std::to_string(s.hand) +
                                                   " cards: " + Join(s.cards)});
            for (const auto& d : table.disturbed)
                if (d.second >= t - 4s && d.first <= t + 1s)
                    entries.push_back(
                        {d.first, table.name + ": disturbed until +" + campaign.Stamp(d.second)});
        }
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string text;
        for (const auto& e : entries) text += "\n    +" + campaign.Stamp(e.first) + " " + e.second;
        return text;
    };
    std::set<std::size_t> reported;
    auto misread = [&](const View& v, Clock::time_point t, const char* kind,
                       const std::string& what) {
        if (!reported.insert(v.index).second) return;
        ++result.misreads;
        campaign.counts.Add("misreads");
        campaign.counts.Add(std::string("misreads: ") + kind);
        std::string text = "misread: " + who + " at +" + campaign.Stamp(t) + ": " + what;
        if (result.misreads <= 25) text += "\n  timeline:" + excerpt(t);
        campaign.Finding(text);
    };

    // Every view: the start caption or the cards of a stage a table showed;
    // a wrong caption that stays over several views is one misread.
    std::string previous;
    for (const auto& v : views) {
        const std::string caption = Str(v.json, "caption");
        if (caption != kStartCaption && !dealt.count(caption) && caption != previous)
            misread(v, lines[v.index].time, kCardsNotDealt,
                    "a view with cards no table dealt: " + Brief(v.json));
        previous = caption;
    }

    // The table running when Quorvel wrote a line at t.
    auto tableAt = [&](Clock::time_point t) -> const TableTrack* {
        for (const auto& table : tables)
            if (t >= table.started && t <= table.end) return &table;
        return nullptr;
    };

    std::optional<std::size_t> current; // the view in force
    std::set<std::size_t> checkedAlone;
    std::string lastSettledInfo; // the status line the last settled view showed
    // The table of Quorvel's last attach, while it has not lost it since.
    const TableTrack* attachedTo = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (viewAt[i] >= 0) current = static_cast<std::size_t>(viewAt[i]);
        if (lines[i].text == kAttached) attachedTo = tableAt(lines[i].time);
        if (lines[i].text == "memo: Disconnected.") attachedTo = nullptr;
        if (lines[i].text != "log: show game info") continue;
        // The view the pass leaves: what it writes right after this line, or
        // the one in force when nothing changed.
        const Clock::time_point t = lines[i].time;
        std::optional<std::size_t> settled = current;
        for (std::size_t j = i + 1;
             j < lines.size() && viewAt[j] >= 0 && lines[j].time <= t + 100ms; ++j)
            settled = static_cast<std::size_t>(viewAt[j]);
        if (!settled) continue;
        const View& v = views[*settled];

        // Its figures are those of the cards in its caption.
        const bool firstPassOnIt = checkedAlone.insert(v.index).second;
        bool keptHandValue = false;
        if (firstPassOnIt) {
            ++result.settled;
            const std::string caption = Str(v.json, "caption");
            const std::string info = Str(v.json, "info");
            std::optional<QJsonObject> expected;
            if (caption == kStartCaption) {
                if (info == kWaiting || info == kNotConnected) expected = noHand(info);
            } else if (dealt.count(caption)) {
                expected = calc.For(CardsOfCaption(caption));
                // New pockets seen by the pass right after a flop, turn or
                // river pass keep that hand's value for one pass: the preflop
                // rank is shown only while the stage before was below the flop.
                if (expected && CardsOfCaption(caption).size() == 2 && info == lastSettledInfo &&
                    StartsWith(info, "Approx. Hand Value: ")) {
                    expected->insert(QStringLiteral("info"), QString::fromStdString(info));
                    keptHandValue = true;
                }
            } else {
                expected = v.json; // counted above as cards no table dealt
            }
            lastSettledInfo = info;
            if (!expected)
                misread(v, t, kOtherFigures,
                        "a settled view quorvel-calc cannot match: " + Brief(v.json));
            else if (!SameBody(v.json, *expected))
                misread(v, t, kOtherFigures,
                        "a settled view whose figures are not those of its cards: " +
                            Brief(v.json) + "\n  quorvel-calc shows " + Brief(*expected));
        }

        // The pass: from its first reading (or, when it found no seat, from a
        // generous bound before its end) to this line.
        Clock::time_point start = t - 400ms;
        bool dropped = false, riverFirst = false;
        for (std::size_t k = i; k-- > 0;) {
            const std::string& text = lines[k].text;
            if (lines[k].time < t - 900ms || text == "log: show game info") break;
            if (StartsWith(text, "log: table changed while read")) dropped = true;
            if (text == "log: river, pa nismo in") riverFirst = true;
            if (StartsWith(text, kPassBegins)) {
                start = lines[k].time;
                break;
            }
        }
        if (dropped || !attachedTo) continue;
        // The table on screen the whole pass. It may not be the one Quorvel
        // attached to (a new table can take the old one's window id), but
        // with the same client's pictures Quorvel still reads it right.
        const auto from = start - 100ms, to = t + 50ms;
        const TableTrack* table = nullptr;
        for (const auto& candidate : tables)
            if (candidate.shown <= from && to <= candidate.end) table = &candidate;
        if (!table || table->client != attachedTo->client) continue;
        bool disturbed = false;
        for (const auto& d : table->disturbed)
            if (d.first <= to && d.second >= from) disturbed = true;
        if (disturbed) continue;
        // The stage on the table for the whole pass.
        const DemoStage* stage = nullptr;
        bool steady = true;
        for (const auto& s : table->stages) {
            if (s.time <= from)
                stage = &s;
            else if (s.time <= to)
                steady = false;
        }
        if (!stage || !steady) continue;
        std::optional<QJsonObject> expected;
        std::string what;
        if (riverFirst || stage->stage == "none") {
            expected = noHand(kWaiting);
            what = riverFirst ? "a hand first seen at the river" : "the pause between hands";
        } else {
            expected = calc.For(stage->cards);
            what = "the " + stage->stage + " of hand " + std::to_string(stage->hand) + " (" +
                   Join(stage->cards) + ")";
            // The same one-pass lag as above, for the pass that first shows them.
            if (expected && keptHandValue && stage->stage == "pockets")
                expected->insert(QStringLiteral("info"), v.json.value(QStringLiteral("info")));
        }
        if (!expected) continue;
        ++result.stagesJudged;
        if (!SameBody(v.json, *expected))
            misread(v, t, kOtherStage,
                    "while " + table->name + " showed " + what + " the whole pass (+" +
                        campaign.Stamp(start) + " to +" + campaign.Stamp(t) +
                        "), Quorvel settled on " + Brief(v.json) + "\n  expected " +
                        Brief(*expected));
    }
    return result;
}

} // namespace quorvel::faults
