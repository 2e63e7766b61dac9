/*
 * Converts between UTF-8 strings and filesystem paths, and finds an existing path that matches a
 * given one except for letter case. ResolvePathNoCase walks the path from its root one component
 * at a time. It keeps each component that exists as spelled; otherwise it scans the directory
 * built so far for a name that is equal when ASCII case is ignored.
 */
#include "file_paths.h"

#include <filesystem>
#include <system_error>

namespace quorvel::platform {

namespace {

bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters are folded; the bytes of multi-byte UTF-8 characters must match
        // exactly, so "É" and "é" stay different.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

} // namespace

std::filesystem::path PathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

std::string ResolvePathNoCase(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (path.empty() || fs::exists(PathFromUtf8(path), ec)) return path;

    fs::path input = PathFromUtf8(path);
    fs::path current = input.root_path();
    for (const fs::path& part : input.relative_path()) {
        const std::string name = Utf8FromPath(part);
        fs::path exact = current / part;
        if (name.empty() || name == "." || name == ".." || fs::exists(exact, ec)) {
            current = exact;
            continue;
        }
        bool found = false;
        // A relative path starts its search in the current directory.
        fs::path dir = current.empty() ? fs::path(".") : current;
        // An error ends the scan quietly. When several entries differ only in case, the first one
        // in directory order wins.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            if (SameNoCase(Utf8FromPath(it->path().filename()), name)) {
                current = current / it->path().filename();
                found = true;
                break;
            }
        }
        // One component that cannot be matched abandons the whole resolution and returns the input
        // as given.
        if (!found) return path;
    }
    // Keep a trailing separator the caller gave.
    std::string result = Utf8FromPath(current);
    if (!path.empty() && path.back() == '/' && (result.empty() || result.back() != '/'))
        result += '/';
    return result;
}

} // namespace quorvel::platform
