// Shared pieces of the table tests: a deck drawn once per test program into a
// scratch folder, and scratch folders of their own.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "deck.h"

namespace quorvel::testing {

// A new empty folder under the system's temporary folder, removed at exit.
inline std::string ScratchFolder() {
    struct Cleanup {
        std::vector<std::string> folders;
        ~Cleanup() {
            std::error_code ec;
            for (const auto& f : folders) std::filesystem::remove_all(f, ec);
        }
    };
    static Cleanup cleanup;
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    cleanup.folders.push_back(pattern);
    return pattern;
}

// The client folder of our generated deck (both client kinds).
inline const std::string& DeckFolder() {
    static const std::string folder = [] {
        std::string f = ScratchFolder() + "/Poker Client";
        deck::WriteDeck(f);
        return f;
    }();
    return folder;
}

} // namespace quorvel::testing
