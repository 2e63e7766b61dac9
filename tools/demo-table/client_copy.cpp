/*
 * Builds a copy of the running program inside a folder named EmpirePoker, next to the .bmp deck
 * files taken from EmpirePoker/Images beside the executable, and on non-Windows systems runs the
 * program again from that copy. ReexecFromEmpireCopy tries each candidate base folder in turn. For
 * each one it calls MakeEmpireCopy, which checks the deck, makes a private per-user root and hands
 * over to CopyIntoEmpireFolder. That function copies the deck and the executable, each through
 * ReplaceFile. Every step reports failure by returning an empty value and putting the reason in
 * the caller's error string, and the first failure ends the chain.
 */
#include "client_copy.h"

#ifdef _WIN32
#include <process.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "deck_files.h"
#include "platform/file_paths.h"

namespace fs = std::filesystem;

namespace quorvel::demo {

namespace {

using platform::PathFromUtf8;
using platform::Utf8FromPath;

// Gives the temporary name a per-process suffix, so two programs copying to the same place at once
// do not write the same temporary file.
int ProcessId() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

// False when b is missing or is not a regular file, when the sizes differ, or when any size query
// set ec; only then are the bytes compared.
bool SameContent(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (!fs::is_regular_file(b, ec) || fs::file_size(a, ec) != fs::file_size(b, ec) || ec)
        return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    return fa && fb &&
           std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

// Copies src over dst by way of a temporary name, so that a table already
// running from dst keeps its file and a reader never sees half a file.
bool ReplaceFile(const fs::path& src, const fs::path& dst, std::string& error) {
    // An identical target is left alone, so nothing is rewritten when the copy is already current.
    if (SameContent(src, dst)) return true;
    // The temporary file sits beside dst, so the rename stays within one file system: "quorvel"
    // becomes "quorvel.1234.tmp".
    fs::path tmp = dst;
    tmp += '.';
    tmp += std::to_string(ProcessId());
    tmp += ".tmp";
    std::error_code ec;
    fs::copy_file(src, tmp, fs::copy_options::overwrite_existing, ec);
    // The rename replaces dst in one step; when either step fails the temporary file is removed
    // and the error names both paths.
    if (!ec) fs::rename(tmp, dst, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        error =
            "cannot copy " + Utf8FromPath(src) + " to " + Utf8FromPath(dst) + ": " + ec.message();
        return false;
    }
    return true;
}

// The EmpirePoker deck beside the executable; empty, with the reason in
// error, when there is none.
fs::path EmpireDeck(const std::string& selfExe, std::string& error) {
    // FolderOf keeps the trailing slash, or gives an empty string for a bare name, so the deck
    // path becomes relative to the current folder.
    const std::string folder = FolderOf(selfExe);
    const fs::path deck = PathFromUtf8(folder) / "EmpirePoker" / "Images";
    std::error_code ec;
    if (fs::is_directory(deck, ec)) return deck;
#ifdef _WIN32
    error = "no deck at " + Utf8FromPath(deck) + " (" + MissingDeckAdvice(folder) + ")";
#else
    error = "no deck at " + Utf8FromPath(deck) + " (draw one with quorvel-deck " + folder + ")";
#endif
    return {};
}

#ifndef _WIN32
// The per-user folder, made private; an existing one must be our own
// directory, not a link or someone else's, since the base may be /tmp.
bool PrivateFolder(const fs::path& folder, std::string& error) {
    // An existing folder (EEXIST) is accepted here only to be checked next; lstat does not follow
    // links, so a symlink fails S_ISDIR; the owner must be this user, and 022 forbids group and
    // others from writing.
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
#endif

} // namespace

// "/opt/q/demo" gives "/opt/q/"; on Windows either kind of slash ends the folder.
std::string FolderOf(const std::string& path) {
#ifdef _WIN32
    const auto slash = path.find_last_of("/\\");
#else
    const auto slash = path.rfind('/');
#endif
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The case-insensitive test uses toupper on each byte, cast through unsigned char so that bytes
// above 127 are valid arguments.
bool PathNamesEmpire(const std::string& path) {
    std::string upper = path;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper.find("EMPIRE") != std::string::npos;
}

// Builds folder/EmpirePoker holding the executable, with the deck in
// folder/EmpirePoker/EmpirePoker/Images, and returns the executable's path, or empty with a
// reason.
std::string CopyIntoEmpireFolder(const std::string& selfExe, const std::string& folder,
                                 std::string& error) {
    const fs::path deck = EmpireDeck(selfExe, error);
    if (deck.empty()) return {};
    const fs::path client = PathFromUtf8(folder) / "EmpirePoker";
    const fs::path images = client / "EmpirePoker" / "Images";
    std::error_code ec;
    fs::create_directories(images, ec);
    if (ec) {
        error = "cannot create " + Utf8FromPath(images) + ": " + ec.message();
        return {};
    }
    // Only regular files whose extension is exactly ".bmp" are copied; errors while iterating land
    // in ec and are checked after the loop.
    for (const auto& entry : fs::directory_iterator(deck, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".bmp") continue;
        // The first failed copy ends the whole operation; files copied before it stay in place.
        if (!ReplaceFile(entry.path(), images / entry.path().filename(), error)) return {};
    }
    if (ec) {
        error = "cannot read " + Utf8FromPath(deck) + ": " + ec.message();
        return {};
    }
    const fs::path self = PathFromUtf8(selfExe);
    const fs::path exe = client / self.filename();
    if (!ReplaceFile(self, exe, error)) return {};
#ifndef _WIN32
    // Sets mode 0755 so the copied file can be run.
    fs::permissions(exe,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    ec);
#endif
    return Utf8FromPath(exe);
}

#ifndef _WIN32
std::string SelfExePath() {
    std::error_code ec;
    // /proc/self/exe is the link the Linux proc file system keeps to the running image; when it
    // cannot be read, the result is empty.
    const fs::path path = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

std::string MakeEmpireCopy(const std::string& selfExe, const std::string& base,
                           std::string& error) {
    // Without a deck there is nothing to copy: no folder is made.
    if (EmpireDeck(selfExe, error).empty()) return {};
    // The root is named after the user id, so each user gets a separate folder under a shared base
    // such as /tmp.
    const fs::path root = fs::path(base) / ("quorvel-demo-" + std::to_string(getuid()));
    if (!PrivateFolder(root, error)) return {};
    return CopyIntoEmpireFolder(selfExe, root.string(), error);
}

std::string ReexecFromEmpireCopy(const std::string& selfExe, char** argv) {
    // Bases are tried in this order: XDG_RUNTIME_DIR and TMPDIR, each only if it is an absolute
    // path, then /tmp.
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
        // kReexecVariable is set before execv so the new image inherits it; execv returns only
        // when it fails.
        setenv(kReexecVariable, "1", 1);
        execv(copy.c_str(), argv);
        // A base mounted noexec, for one; try the next.
        reasons += "\n  cannot run " + copy + ": " + std::strerror(errno);
    }
    // Reached only when every base failed; each reason is on its own indented line.
    return "cannot run from an EmpirePoker folder:" + reasons;
}
#endif

} // namespace quorvel::demo
