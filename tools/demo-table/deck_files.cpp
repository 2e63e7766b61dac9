/*
 * Loads the card pictures a client folder holds into a Deck and decides which face the table draws
 * for a card. LoadDeck reads each face through ReadCard, which gives separate messages for a
 * missing file, an undecodable one and one smaller than the client's corner strip. Loading stops
 * at the first failure. The back is optional: an unusable one is replaced by OwnBack's drawing at
 * the size of the faces.
 */
#include "deck_files.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/file_paths.h"
#include "table/bmp_decoder.h"

namespace quorvel::demo {

namespace {

constexpr const char* kRankLetters = "A23456789TJQK";
constexpr const char* kSuitLetters = "cdhs";

// Every failure, whether opening, reading or decoding, comes back as nullopt, so callers only
// learn that the bitmap is unusable.
std::optional<RgbImage> ReadBitmap(const std::string& path) {
    std::ifstream in(platform::PathFromUtf8(path), std::ios::binary);
    if (!in) return std::nullopt;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) return std::nullopt;
    try {
        return DecodeBitmap(bytes);
    } catch (const BitmapError&) {
        return std::nullopt;
    }
}

bool ReadCard(const std::string& path, const ClientProfile& client, RgbImage& image,
              std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(platform::PathFromUtf8(path), ec)) {
        error = "missing card file " + path;
        return false;
    }
    auto read = ReadBitmap(path);
    if (!read) {
        error = "cannot read " + path + " as a bitmap";
        return false;
    }
    // The strip needs at least one spare pixel each way, so a file exactly StripWidth wide fails.
    if (read->width < client.StripWidth + 1 || read->height < client.StripHeight + 1) {
        error = path + " is too small for its corner strip";
        return false;
    }
    image = std::move(*read);
    return true;
}

} // namespace

std::string MissingDeckAdvice(const std::string& programFolder) {
#ifdef _WIN32
    return "the cards come with the Quorvel zip: keep its PartyPoker and EmpirePoker folders "
           "beside quorvel-demo-table.exe in " +
           programFolder;
#else
    return "draw the deck with quorvel-deck " + programFolder;
#endif
}

const RgbImage& Deck::Face(const Card& card) const {
    // In four-colour mode, clubs and diamonds (suits 0 and 1) come from alternative. Their index
    // suit * 13 + rank - 1 stays within its 26 entries; the five of diamonds is 17.
    if (fourColour && card.suit < 2) return alternative[card.suit * 13 + card.rank - 1];
    return faces[card.suit * 13 + card.rank - 1];
}

bool LoadDeck(const std::string& folder, const ClientProfile& client, Deck& deck,
              std::string& error) {
    for (int suit = 0; suit < 4; ++suit) {
        for (int rank = 1; rank <= 13; ++rank) {
            const std::string name = {kRankLetters[rank - 1], kSuitLetters[suit]};
            if (!ReadCard(folder + name + ".bmp", client, deck.faces[suit * 13 + rank - 1], error))
                return false;
            // Clubs also need a file ending in g, and diamonds one ending in b, such as Acg.bmp
            // and Tdb.bmp.
            if (suit < 2 && !ReadCard(folder + name + (suit == 0 ? "g" : "b") + ".bmp", client,
                                      deck.alternative[suit * 13 + rank - 1], error))
                return false;
        }
    }
    // The back is compared with the ace of clubs, the first face read.
    const RgbImage& face = deck.faces[0];
    auto back = ReadBitmap(folder + "back.bmp");
    // The probe of a seat falls on the back's pixel (1, probe row + 1).
    const bool usable = back && back->width == face.width && back->height == face.height &&
                        (back->At(1, client.ProbeRow + 1) & 0xFF) < 0xF0;
    // A back is rejected when its size differs from the faces or when the lowest byte of that
    // probe pixel is 0xF0 or more.
    deck.back = usable ? std::move(*back) : OwnBack(face.width, face.height);
    return true;
}

RgbImage OwnBack(int width, int height) {
    RgbImage back(width, height, 0x781E28);
    // Starting x at -height lets stripes that begin left of the picture still cross it. Pixels
    // outside 0..width-1 are skipped.
    for (int x = -height; x < width; x += 5)
        for (int t = 0; t < height; ++t)
            if (x + t >= 0 && x + t < width) back.At(x + t, t) = 0xAA3C46;
    // A one-pixel frame is drawn last, over the stripes, on all four edges.
    for (int x = 0; x < width; ++x) back.At(x, 0) = back.At(x, height - 1) = 0x505050;
    for (int y = 0; y < height; ++y) back.At(0, y) = back.At(width - 1, y) = 0x505050;
    return back;
}

} // namespace quorvel::demo
