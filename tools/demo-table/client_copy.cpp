#include "client_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace quorvel::demo {

namespace {

// Copies src over dst by way of a temporary name, so that a table already
// running from dst keeps its file and a reader never sees half a file.
bool ReplaceFile(const fs::path& src, const fs::path& dst, std::string& error) {
    const fs::path tmp = dst.string() + "." + std::to_string(getpid()) + ".tmp";
    std::error_code ec;
    fs::copy_file(src, tmp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(tmp, dst, ec);
    if (ec) {
        fs::remove(tmp, ec);
        error = "cannot copy " + src.string() + " to " + dst.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// The per-user folder, made private; an existing one must be our own
// directory, not a link or someone else's, since the base may be /tmp.
bool PrivateFolder(const fs::path& folder, std::string& error) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 022) != 0) {
        error = folder.string() + " is not a private folder of this user";
        return false;
    }
    return true;
}

} // namespace

std::string SelfExePath() {
    std::error_code ec;
    const fs::path path = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool PathNamesEmpire(const std::string& path) {
    std::string upper = path;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper.find("EMPIRE") != std::string::npos;
}

std::string MakeEmpireCopy(const std::string& selfExe, const std::string& base,
                           std::string& error) {
    const fs::path deck = FolderOf(selfExe) + "EmpirePoker/Images";
    std::error_code ec;
    if (!fs::is_directory(deck, ec)) {
        error = "no deck at " + deck.string() + " (draw one with quorvel-deck " +
                FolderOf(selfExe) + ")";
        return {};
    }
    const fs::path root = fs::path(base) / ("quorvel-demo-" + std::to_string(getuid()));
    if (!PrivateFolder(root, error)) return {};
    const fs::path client = root / "EmpirePoker";
    const fs::path images = client / "EmpirePoker" / "Images";
    fs::create_directories(images, ec);
    if (ec) {
        error = "cannot create " + images.string() + ": " + ec.message();
        return {};
    }
    for (const auto& entry : fs::directory_iterator(deck, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".bmp") continue;
        if (!ReplaceFile(entry.path(), images / entry.path().filename(), error)) return {};
    }
    if (ec) {
        error = "cannot read " + deck.string() + ": " + ec.message();
        return {};
    }
    const fs::path exe = client / fs::path(selfExe).filename();
    if (!ReplaceFile(selfExe, exe, error)) return {};
    fs::permissions(exe,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    ec);
    return exe.string();
}

std::string ReexecFromEmpireCopy(const std::string& selfExe, char** argv) {
    std::vector<std::string> bases;
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"})
        if (const char* v = std::getenv(name); v && v[0] == '/') bases.emplace_back(v);
    bases.emplace_back("/tmp");

    std::string reasons;
    for (const auto& base : bases) {
        std::string error;
        const std::string copy = MakeEmpireCopy(selfExe, base, error);
        if (copy.empty()) {
            reasons += "\n  " + error;
            if (error.rfind("no deck", 0) == 0) break; // the same for every base
            continue;
        }
        setenv(kReexecVariable, "1", 1);
        execv(copy.c_str(), argv);
        // A base mounted noexec, for one; try the next.
        reasons += "\n  cannot run " + copy + ": " + std::strerror(errno);
    }
    return "cannot run from an EmpirePoker folder:" + reasons;
}

} // namespace quorvel::demo
