// Shared pieces of the table tests: a deck drawn once per test program into a
// scratch folder, and scratch folders of their own.
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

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
    namespace fs = std::filesystem;
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder =
            fs::temp_directory_path() / ("quorvel-test-" + std::to_string(random()));
        if (fs::create_directory(folder)) {
            cleanup.folders.push_back(folder.string());
            return folder.string();
        }
    }
    throw std::runtime_error("cannot make a scratch folder");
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
