// quorvel-deck <folder>: draws our own deck into folder/PartyPoker/Images and
// folder/EmpirePoker/Images and reports how far apart the cards' strips lie.
#include <cstdio>
#include <exception>
#include <limits>

#include "deck.h"
#include "table/card_library.h"
#include "table/recognizer.h"

int main(int argc, char** argv) {
    using namespace quorvel;
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvel-deck <folder>\n");
        return 2;
    }
    try {
        deck::WriteDeck(argv[1]);
        const auto files = CardFileNames();
        for (int kind : {kPartyPoker, kEmpirePoker}) {
            // Read back as the recogniser will, so the figures are of the files.
            const CardImageList library = LoadCardLibrary(argv[1], kind);
            const HalftonePicture blank(CardPictureWidth, CardPictureHeight, kHalftoneWhite);
            int closest = std::numeric_limits<int>::max(), closestBlank = closest;
            std::size_t a = 0, b = 0;
            for (std::size_t i = 0; i < library.size(); ++i) {
                closestBlank =
                    std::min(closestBlank, ImageDistance(library[i].picture, blank, closestBlank));
                for (std::size_t j = i + 1; j < library.size(); ++j) {
                    if (library[i].suit == library[j].suit && library[i].rank == library[j].rank)
                        continue; // the same card in its other colour
                    int d = ImageDistance(library[i].picture, library[j].picture, closest);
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
        std::fprintf(stderr, "quorvel-deck: %s\n", e.what());
        return 1;
    }
    return 0;
}
