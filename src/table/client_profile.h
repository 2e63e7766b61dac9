// What we know of a poker client's table: its name, where its card pictures
// lie below the client's folder, which window titles are its tables, and
// where on a table window the player's cards and the board are read. The
// finder, the card reader and our demo table all work from these.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace quorvel {

// Client kinds.
inline constexpr int kPartyPoker = 1;
inline constexpr int kEmpirePoker = 2;

// The captured and compared part of a card: its left strip with the index.
inline constexpr int CardStripWidth = 13;
inline constexpr int CardStripHeight = 40;

// A title matches when it holds every non-empty part (case-sensitive).
struct TitleRule {
    std::array<std::string_view, 2> parts;

    constexpr bool Matches(std::string_view title) const {
        for (std::string_view part : parts)
            if (!part.empty() && title.find(part) == std::string_view::npos) return false;
        return true;
    }
};

struct ClientProfile {
    int Kind;                         // the ClientKind of its tables
    std::string_view Name;            // "PartyPoker"
    std::string_view ImagesSubfolder; // the card bitmaps' folder below the client folder
    // A visible window whose title matches one candidate rule is a candidate
    // table; it is attached when its whole title matches one confirming rule.
    std::span<const TitleRule> CandidateTitles;
    std::span<const TitleRule> ConfirmingTitles;
    // The size of the strip of a card that is captured and compared.
    int StripWidth;
    int StripHeight;
    // Board positions 1..5 (index 0 unused), in one row.
    std::array<int, 6> BoardCardLeft;
    int BoardCardTop;
    // Seats 1..10 (index 0 unused), clockwise from the top right: the corner
    // of the first pocket card's strip.
    std::array<int, 11> SeatLeft;
    std::array<int, 11> SeatTop;
    // The second pocket card lies this far right of and below the first.
    int SecondCardOffset;
    int SecondCardDrop;
    // The face-up probe: the first strip's left column, this row. A white card
    // face reads, as 0x00BBGGRR taken signed, above FaceUpAbove; a point that
    // cannot be read (CLR_INVALID, -1) never does.
    int ProbeRow;
    std::int32_t FaceUpAbove;

    constexpr bool IsCandidateTitle(std::string_view title) const {
        for (const TitleRule& rule : CandidateTitles)
            if (rule.Matches(title)) return true;
        return false;
    }
    constexpr bool ConfirmsTitle(std::string_view title) const {
        for (const TitleRule& rule : ConfirmingTitles)
            if (rule.Matches(title)) return true;
        return false;
    }
    constexpr bool IsFaceUp(std::int32_t colour) const { return colour > FaceUpAbove; }
};

namespace detail {
// Real-money hold'em tables carry "Hold" and "$"; play-money tables say so.
inline constexpr TitleRule kCandidateTitles[] = {
    {{"Hold", "$"}}, {{"Play money", ""}}, {{"Play Money", ""}}};
inline constexpr TitleRule kConfirmingTitles[] = {{{"Hold", "$"}}, {{"Hold", "Play"}}};
} // namespace detail

inline constexpr ClientProfile kPartyPokerProfile{
    kPartyPoker,
    "PartyPoker",
    "PartyPoker/Images",
    detail::kCandidateTitles,
    detail::kConfirmingTitles,
    CardStripWidth,
    CardStripHeight,
    {0, 250, 309, 368, 427, 486},
    162,
    {0, 517, 651, 684, 660, 456, 210, 19, 7, 29, 220},
    {0, 11, 41, 191, 301, 338, 340, 287, 181, 50, 36},
    17,
    2,
    38,
    16000000,
};

// EmpirePoker tables are read at PartyPoker's positions. A second layout is
// known for this client (board at x 264, 318, 372, 426, 480 and y 129; seats at
// x 499, 697, 708, 598, 450, 258, 97, 15, 27, 214 and y 1, 69, 181, 318, 333,
// 331, 321, 178, 66, 1; second card 16 right, 2 down) and not used.
inline constexpr ClientProfile kEmpirePokerProfile = [] {
    ClientProfile profile = kPartyPokerProfile;
    profile.Kind = kEmpirePoker;
    profile.Name = "EmpirePoker";
    profile.ImagesSubfolder = "EmpirePoker/Images";
    return profile;
}();

// The built-in profiles, in the order of their kinds.
inline constexpr std::array<const ClientProfile*, 2> kClientProfiles = {&kPartyPokerProfile,
                                                                        &kEmpirePokerProfile};

// The profile of a client kind; nothing for an unknown kind.
constexpr const ClientProfile* ProfileOfKind(int kind) {
    for (const ClientProfile* profile : kClientProfiles)
        if (profile->Kind == kind) return profile;
    return nullptr;
}

} // namespace quorvel
