#include "file_paths.h"

#include <filesystem>
#include <system_error>

namespace quorvel::platform {

namespace {

bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

} // namespace

std::string ResolvePathNoCase(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (path.empty() || fs::exists(path, ec)) return path;

    fs::path input(path);
    fs::path current = input.root_path();
    for (const fs::path& part : input.relative_path()) {
        const std::string name = part.string();
        fs::path exact = current / part;
        if (name.empty() || name == "." || name == ".." || fs::exists(exact, ec)) {
            current = exact;
            continue;
        }
        bool found = false;
        fs::path dir = current.empty() ? fs::path(".") : current;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            if (SameNoCase(it->path().filename().string(), name)) {
                current = current / it->path().filename();
                found = true;
                break;
            }
        }
        if (!found) return path;
    }
    // Keep a trailing separator the caller gave.
    std::string result = current.string();
    if (!path.empty() && path.back() == '/' && (result.empty() || result.back() != '/'))
        result += '/';
    return result;
}

} // namespace quorvel::platform
