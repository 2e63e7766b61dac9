// quorvel-deck <folder>: draws our own deck into folder/PartyPoker/Images and
// folder/EmpirePoker/Images and reports how far apart the cards' strips lie.
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>

#include "deck.h"
#include "table/card_library.h"
#include "table/recognizer.h"

namespace {

const char* const kUsage = R"(Usage: quorvel-deck FOLDER
       quorvel-deck --help

Draws our own deck of 78 card bitmaps (52 cards, clubs and diamonds also in a
second colour) into FOLDER/PartyPoker/Images and FOLDER/EmpirePoker/Images,
the way a poker client keeps its card pictures beside its program, reads them
back as Quorvel does and reports how far apart the cards' strips lie.

Exit status: 0 on success, 1 when a file cannot be written or read back,
2 on bad arguments.
)";

// Status 2 is the exit status kUsage promises for bad arguments.
int UsageError(const char* message) {
    std::fprintf(stderr, "quorvel-deck: %s\nTry 'quorvel-deck --help'.\n", message);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using namespace quorvel;
    // Help is tested before the argument count and the dash test, so a lone "--help" or "-h"
    // prints usage to stdout with status 0.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Fewer than two means no folder was given, and more than two means extra words.
    if (argc != 2) return UsageError(argc < 2 ? "no folder given" : "give one folder");
    // A folder named like an option is almost always a typo for one.
    if (argv[1][0] == '-') return UsageError("unknown option (a folder cannot start with '-')");
    try {
        deck::WriteDeck(argv[1]);
        const auto files = CardFileNames();
        for (int kind : {kPartyPoker, kEmpirePoker}) {
            // Read back as the recogniser will, so the figures are of the files.
            const CardImageList library = LoadCardLibrary(argv[1], kind);
            // An all-white strip of card picture size, so closestBlank shows how near any card
            // comes to an empty strip.
            const HalftonePicture blank(CardPictureWidth, CardPictureHeight, kHalftoneWhite);
            // Both minima start at the largest int, and the current one is passed to ImageDistance
            // as its third argument.
            int closest = std::numeric_limits<int>::max(), closestBlank = closest;
            std::size_t a = 0, b = 0;
            // Each unordered pair i < j is visited once: 78 pictures give 3003 pairs, 26 of them
            // the same card twice.
            for (std::size_t i = 0; i < library.size(); ++i) {
                closestBlank =
                    std::min(closestBlank, ImageDistance(library[i].picture, blank, closestBlank));
                for (std::size_t j = i + 1; j < library.size(); ++j) {
                    if (library[i].suit == library[j].suit && library[i].rank == library[j].rank)
                        continue; // the same card in its other colour
                    int d = ImageDistance(library[i].picture, library[j].picture, closest);
                    // The strict comparison keeps the earliest pair on ties; a and b stay 0 if
                    // nothing is compared.
                    if (d < closest) {
                        closest = d;
                        a = i;
                        b = j;
                    }
                }
            }
            std::printf("%s: %zu cards, smallest distance between two different cards %d "
                        "(%s and %s), smallest distance to a blank strip %d\n",
                        ImageFolder(argv[1], kind).c_str(), library.size(), closest,
                        files[a].name.c_str(), files[b].name.c_str(), closestBlank);
        }
    } catch (const std::exception& e) {
        // Failures to write the deck or to read it back both end here with status 1.
        std::fprintf(stderr, "quorvel-deck: %s\n", e.what());
        return 1;
    }
    return 0;
}
