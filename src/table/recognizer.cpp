/*
 * Matches captured card strips against a card library by the summed byte difference of halftone
 * pictures, and drives one reading pass of the attached table window. ReadTable runs getPockets
 * (seat and pocket strips into buffers 5 and 6), btnRecogPocketsClick, getCardPic for board places
 * 1..5 into buffers 0..4, btnRecogCardsClick, then CapturesStillMatch. The capture buffers,
 * PocketSeat and PocketsRecognised carry state between these calls, so each step relies on the
 * earlier ones of the same pass.
 */
#include "recognizer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvel {

int ImageDistance(const HalftonePicture& a, const HalftonePicture& b, int limit) {
    if (a.height != b.height || a.width != b.width)
        throw std::runtime_error("Bitmap sizes should be the same");
    // Pictures of one size share the stride; the row padding is zero in both.
    std::int64_t sum = 0;
#if defined(__SSE2__)
    // The SSE2 path covers the whole stride, 16 bytes a step; the zero padding adds nothing to the
    // sum.
    const int chunks = a.stride / 16;
    for (int y = 0; y < a.height; ++y) {
        const std::uint8_t* pa = a.Row(y);
        const std::uint8_t* pb = b.Row(y);
        __m128i acc = _mm_setzero_si128();
        for (int c = 0; c < chunks; ++c) {
            __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + 16 * c));
            __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + 16 * c));
            // _mm_sad_epu8 yields two 64-bit sums, one for each 8-byte half of the chunk.
            acc = _mm_add_epi64(acc, _mm_sad_epu8(va, vb));
        }
        // Folds the high half onto the low one so that the row's total sits in the low 64 bits.
        acc = _mm_add_epi64(acc, _mm_unpackhi_epi64(acc, acc));
        sum += _mm_cvtsi128_si64(acc);
        // With limit 0, any row that differs ends the comparison at once; a value returned above
        // limit is only the sum so far.
        if (sum > limit) return static_cast<int>(sum);
    }
#else
    for (int y = 0; y < a.height; ++y) {
        const std::uint8_t* pa = a.Row(y);
        const std::uint8_t* pb = b.Row(y);
        for (int x = 0; x < a.width; ++x) sum += std::abs(int(pa[x]) - int(pb[x]));
        if (sum > limit) return static_cast<int>(sum);
    }
#endif
    return static_cast<int>(sum);
}

namespace {
// The reduced picture of a captured strip; white, matching nothing, when the
// strip could not be read.
HalftonePicture PictureOf(const std::optional<platform::RgbImage>& strip, const ClientProfile& p) {
    return strip ? CardStripPicture(*strip, 0, 0, p.StripWidth, p.StripHeight)
                 : HalftonePicture(p.StripWidth + 1, p.StripHeight + 1, kHalftoneWhite);
}
} // namespace

TableReader::TableReader(platform::Desktop& desktop)
    : Pause([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }),
      desktop_(desktop) {
    for (CardImage& buffer : CaptureBuffers) {
        buffer.suit = 3;
        buffer.rank = -1;
    }
}

const ClientProfile& TableReader::Profile() const {
    const ClientProfile* profile = ProfileOfKind(ClientKind);
    return profile ? *profile : kPartyPokerProfile;
}

void TableReader::LoadLibrary(const std::string& clientFolder) {
    CardLibrary = LoadCardLibrary(clientFolder, ClientKind);
}

void TableReader::CaptureStrip(const platform::DeviceContext& dc, int left, int top,
                               CardImage& buffer) {
    const ClientProfile& p = Profile();
    buffer.picture = PictureOf(desktop_.CopyRect(dc, left, top, p.StripWidth, p.StripHeight), p);
}

TableReading TableReader::ReadTable() {
    TableReading reading;
    // getPockets returns true even when no seat shows face-up cards; PocketSeat then stays -1, and
    // the reading ends with the seat alone.
    if (!getPockets()) {
        reading.lost = true;
        return reading;
    }
    reading.pocketSeat = PocketSeat;
    if (PocketSeat <= 0) return reading;
    reading.pockets = btnRecogPocketsClick();
    // The board is read only once both pocket cards have matched.
    if (!PocketsRecognised) return reading;
    for (int k = 1; k <= 5; ++k) getCardPic(k);
    reading.board = btnRecogCardsClick();
    // Re-reads every strip; any change since the captures above marks the reading as torn.
    reading.torn = !CapturesStillMatch();
    return reading;
}

bool TableReader::TableStillThere() {
    return desktop_.GetDC(TableWindow) && desktop_.WindowProcessId(TableWindow) == TableOwner;
}

bool TableReader::getPockets() {
    PocketSeat = -1;
    platform::DeviceContext dc = desktop_.GetDC(TableWindow);
    // The X server gives the id of a window that has gone to the next new one:
    // a table restarted under the same id needs attaching anew.
    if (!dc || desktop_.WindowProcessId(TableWindow) != TableOwner) return false;
    const ClientProfile& p = Profile();
    // There is no break: every face-up seat overwrites PocketSeat and buffers 5 and 6, so the
    // highest-numbered face-up seat wins.
    for (int seat = 1; seat <= 10; ++seat) {
        const std::int32_t colour =
            desktop_.GetPixel(dc, p.SeatLeft[seat], p.SeatTop[seat] + p.ProbeRow);
        if (!p.IsFaceUp(colour)) continue;
        PocketSeat = seat;
        if (Log) Log("We play at position " + std::to_string(seat) + "  " + std::to_string(colour));
        CaptureStrip(dc, p.SeatLeft[seat], p.SeatTop[seat], CaptureBuffers[FirstPocketBuffer]);
        CaptureStrip(dc, p.SeatLeft[seat] + p.SecondCardOffset, p.SeatTop[seat] + p.SecondCardDrop,
                     CaptureBuffers[FirstPocketBuffer + 1]);
    }
    return true;
}

void TableReader::getCardPic(int k) {
    if (k < 1 || k > 5) return;
    const ClientProfile& p = Profile();
    {
        // The block ends the device context's lifetime before the pause.
        platform::DeviceContext dc = desktop_.GetDC(TableWindow);
        auto strip =
            desktop_.CopyRect(dc, p.BoardCardLeft[k], p.BoardCardTop, p.StripWidth, p.StripHeight);
        const int rows = std::min(p.StripHeight, PreviewHeight);
        // Clips the strip to the preview: at k = 5 the strip starts at column 240 of 300, so at
        // most 60 columns are copied.
        const int columns = std::min(p.StripWidth, PreviewWidth - PreviewLeft[k]);
        for (int y = 0; y < rows; ++y) {
            std::uint32_t* row = &imKarte.At(PreviewLeft[k], y);
            if (strip)
                std::copy_n(strip->pixels.data() + std::size_t(y) * strip->width, columns, row);
            else
                std::fill_n(row, columns, 0x00FFFFFFu);
        }
        CaptureBuffers[k - 1].picture = PictureOf(strip, p);
    }
    if (Pause) Pause(5);
}

int TableReader::FindBestMatch(const HalftonePicture& capture, Rank& rank, Suit& suit) const {
    int best = kNoMatch;
    for (const CardImage& entry : CardLibrary) {
        // Any value above 7000 may be a partial sum, but it already exceeds kAcceptLimit, so
        // acceptance depends only on full distances.
        const int d = ImageDistance(entry.picture, capture, kEarlyStopLimit);
        // Strict less-than keeps the first of equally near entries; an empty library leaves
        // kNoMatch, with rank and suit untouched.
        if (d < best) {
            best = d;
            rank = entry.rank;
            suit = entry.suit;
        }
    }
    return best;
}

std::array<std::optional<TKarta>, 2> TableReader::btnRecogPocketsClick() {
    std::array<std::optional<TKarta>, 2> cards;
    int count = 0;
    for (int j = FirstPocketBuffer; j <= FirstPocketBuffer + 1; ++j) {
        Rank rank = 0;
        Suit suit = 0;
        const int d = FindBestMatch(CaptureBuffers[j].picture, rank, suit);
        // A rejected card leaves its slot empty, yet its nearest rank and suit are still logged
        // with the distance.
        if (d < kAcceptLimit) {
            auto& card = cards[j - FirstPocketBuffer].emplace();
            card.SetRank(rank);
            card.SetSuit(suit);
            ++count;
        }
        std::string rankText, suitText;
        RankText(rank, rankText);
        SuitLetter(suit, suitText);
        if (Log) Log(std::to_string(d) + ": " + rankText + suitText);
    }
    if (Log) Log("recognize pockets, recognized: " + std::to_string(count));
    // One recognised card is not enough: both must match before ReadTable reads the board.
    PocketsRecognised = count >= 2;
    return cards;
}

std::array<std::optional<TKarta>, 5> TableReader::btnRecogCardsClick() {
    std::array<std::optional<TKarta>, 5> cards;
    for (int p = 0; p <= 4; ++p) {
        Rank rank = 0;
        Suit suit = 0;
        // Buffer p holds board place p + 1; a place matching no entry within 5000 stays empty.
        const int d = FindBestMatch(CaptureBuffers[p].picture, rank, suit);
        if (d < kAcceptLimit) {
            auto& card = cards[p].emplace();
            card.SetRank(rank);
            card.SetSuit(suit);
        }
    }
    return cards;
}

bool TableReader::CapturesStillMatch() {
    // Without a seat there is nothing captured to compare, so the pass counts as intact; an
    // unreadable window counts as changed.
    if (PocketSeat < 1 || PocketSeat > 10) return true;
    platform::DeviceContext dc = desktop_.GetDC(TableWindow);
    if (!dc) return false;
    const ClientProfile& p = Profile();
    CardImage again;
    // One scratch buffer serves every re-capture; limit 0 demands identical pictures and stops at
    // the first differing row.
    auto same = [&](int left, int top, const CardImage& captured) {
        CaptureStrip(dc, left, top, again);
        return ImageDistance(again.picture, captured.picture, 0) == 0;
    };
    const int left = p.SeatLeft[PocketSeat], top = p.SeatTop[PocketSeat];
    // Pockets are checked before the board, and the first mismatch ends the check.
    if (!same(left, top, CaptureBuffers[FirstPocketBuffer]) ||
        !same(left + p.SecondCardOffset, top + p.SecondCardDrop,
              CaptureBuffers[FirstPocketBuffer + 1]))
        return false;
    for (int k = 1; k <= 5; ++k)
        if (!same(p.BoardCardLeft[k], p.BoardCardTop, CaptureBuffers[k - 1])) return false;
    return true;
}

void TableReader::Button4Click() {
    for (int k = 1; k <= 5; ++k) getCardPic(k);
}

void TableReader::Button8Click() {
    for (std::size_t i = 0; i < CardLibrary.size(); ++i) {
        // Shows the library entries one at a time, 100 ms apart, through Repaint.
        if (Repaint) Repaint(i);
        if (Pause) Pause(100);
    }
}

void TableReader::SelectCard() {
    throw std::runtime_error("select card????");
}

} // namespace quorvel
