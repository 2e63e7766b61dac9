// Files for the platform tests: a scratch folder of their own, removed at the end.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace quorvel::platform {

class ScratchDir {
  public:
    // Tries up to 100 random names under the system temp folder. create_directory returns false
    // when the name is taken, so a collision just leads to the next try.
    ScratchDir() {
        namespace fs = std::filesystem;
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const fs::path candidate =
                fs::temp_directory_path() / ("quorvel-platform-" + std::to_string(random()));
            if (fs::create_directory(candidate)) path_ = candidate.string();
        }
        if (path_.empty()) throw std::runtime_error("cannot make a scratch folder");
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir() {
        std::error_code ec;
        // The error_code form keeps the destructor from throwing and removes the whole tree.
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    // Joins with "/" and gives a plain string, not a path.
    std::string operator/(const std::string& rest) const { return path_ + "/" + rest; }

  private:
    std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& content) {
    // Parent folders are made first, so a nested path works in a fresh scratch folder.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace quorvel::platform
