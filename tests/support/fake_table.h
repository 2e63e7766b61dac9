// A poker client's table window on the in-memory desktop, drawn from our own
// deck, with its client folder: what the tracking loop's tests attach to.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "cards.h"
#include "deck.h"
#include "fake_desktop.h"
#include "table/client_profile.h"

namespace quorvel::testing {

// Our deck, drawn once into a client folder of its own, removed at exit.
inline const std::string& FakeTableClientFolder() {
    struct Folder {
        std::string path;
        Folder() {
            path = (std::filesystem::temp_directory_path() /
                    ("quorvel-fake-table-" + std::to_string(::getpid())))
                       .string();
            deck::WriteDeck(path);
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

// A client folder with an empty PartyPoker/Images folder: a poker client of
// ours whose card pictures are missing. Removed at exit.
inline const std::string& ClientFolderWithoutCards() {
    struct Folder {
        std::string path;
        Folder() {
            path = (std::filesystem::temp_directory_path() /
                    ("quorvel-no-cards-" + std::to_string(::getpid())))
                       .string();
            std::filesystem::create_directories(path + "/PartyPoker/Images");
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

class FakeTable {
  public:
    static constexpr int kPlayerSeat = 5;
    static constexpr std::uint32_t kPid = 4242;

    // A table window at (300, 200), its program in the client folder.
    explicit FakeTable(platform::FakeDesktop& desktop) : desktop_(desktop) {
        platform::FakeWindow w;
        w.title = "Quorvel Demo Table - $0.50/$1 No Limit Hold'em";
        w.className = "quorvel-demo-table";
        w.pid = kPid;
        w.pixels = deck::EmptyTable();
        w.placement = {300, 200, 300 + w.pixels.width, 200 + w.pixels.height};
        desktop.AddProcess(kPid, "quorvel-demo-table",
                           FakeTableClientFolder() + "/quorvel-demo-table");
        id = desktop.AddWindow(std::move(w));
    }

    // Shows the player's cards at their seat and the board: "Ah Kd", "7c 8s 9h".
    void Deal(const std::string& pockets, const std::string& board = "") {
        platform::FakeWindow* w = desktop_.Window(id);
        ASSERT_NE(w, nullptr);
        w->pixels = deck::EmptyTable();
        const ClientProfile& p = kPartyPokerProfile;
        auto place = [&](const std::string& text, int left, int top) {
            const auto card = ParseCard(text);
            ASSERT_TRUE(card) << text;
            deck::PlaceCard(w->pixels, deck::DrawCard(card->suit, card->rank, false), left, top);
        };
        std::istringstream in(pockets), b(board);
        std::string first, second, c;
        if (in >> first >> second) {
            place(first, p.SeatLeft[kPlayerSeat], p.SeatTop[kPlayerSeat]);
            place(second, p.SeatLeft[kPlayerSeat] + p.SecondCardOffset,
                  p.SeatTop[kPlayerSeat] + p.SecondCardDrop);
        }
        for (int k = 1; b >> c; ++k) place(c, p.BoardCardLeft[k], p.BoardCardTop);
    }

    platform::WindowId id = 0;

  private:
    platform::FakeDesktop& desktop_;
};

} // namespace quorvel::testing
