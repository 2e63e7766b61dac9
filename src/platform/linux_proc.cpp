/*
 * Reads processes from a /proc-style tree and finds the executable behind a process, looking
 * through Wine to the Windows program it runs. ListProcesses lists the numeric entries with their
 * comm names. ProcessExePathFromProc follows the exe link; when the link points to a Wine loader,
 * it takes the program from the first two command-line arguments. It then finds the prefix from
 * the process's environment or its owner's home and maps the drive path through the prefix's
 * dosdevices links. A failure gives an empty string or the loader's own path.
 */
#include "linux_proc.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "file_paths.h"

namespace quorvel::platform {

namespace {

namespace fs = std::filesystem;

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The NUL-separated fields of cmdline or environ.
std::vector<std::string> SplitNul(const std::string& data) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // A trailing NUL ends the loop without adding an empty field: "a\0b\0" gives {"a", "b"}, while
    // "a\0\0b" gives {"a", "", "b"}.
    while (start < data.size()) {
        std::size_t end = data.find('\0', start);
        if (end == std::string::npos) end = data.size();
        fields.push_back(data.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

std::string EnvironValue(const std::vector<std::string>& environ, const std::string& name) {
    // The "=" in the key keeps a name from matching a longer variable it is a prefix of; for
    // example, HOME does not match HOMEDIR=. The first matching entry wins.
    const std::string key = name + "=";
    for (const auto& entry : environ)
        if (entry.compare(0, key.size(), key) == 0) return entry.substr(key.size());
    return {};
}

std::string BaseName(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ToLower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The program part of a Windows command line: Wine shows the program's path as
// the first argument, sometimes with its own arguments or quotes around it.
std::string ProgramOfCommandLine(std::string first) {
    // For example, "\"C:\Poker\party.exe\" -x" becomes C:\Poker\party.exe. With no closing quote,
    // everything after the opening quote is kept.
    if (first.size() >= 2 && first.front() == '"') {
        std::size_t close = first.find('"', 1);
        first = first.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    std::string lower = ToLower(first);
    std::size_t exe = lower.find(".exe");
    // The ".exe" search is made on a lowercased copy of the same length, so its index also fits
    // first. Only the first ".exe" counts: "C:\Poker\party.EXE -x" becomes "C:\Poker\party.EXE".
    if (exe != std::string::npos && exe + 4 < first.size() && first[exe + 4] == ' ')
        first.resize(exe + 4);
    return first;
}

std::string WinePrefixOf(const std::string& procDir) {
    const auto environ = SplitNul(ReadWholeFile(procDir + "/environ"));
    std::string prefix = EnvironValue(environ, "WINEPREFIX");
    if (!prefix.empty()) return prefix;
    std::string home = EnvironValue(environ, "HOME");
    // With no HOME in its environment, the home directory of the user who owns the process's /proc
    // directory is used.
    if (home.empty()) {
        struct stat st {};
        if (::stat(procDir.c_str(), &st) == 0) {
            struct passwd pw {};
            struct passwd* found = nullptr;
            char buffer[4096];
            if (::getpwuid_r(st.st_uid, &pw, buffer, sizeof buffer, &found) == 0 && found)
                home = found->pw_dir;
        }
    }
    // ~/.wine is the prefix used when WINEPREFIX is not set.
    return home.empty() ? std::string() : home + "/.wine";
}

} // namespace

std::vector<ProcessEntry> ListProcesses(const std::string& procRoot) {
    std::vector<ProcessEntry> list;
    std::error_code ec;
    for (fs::directory_iterator it(procRoot, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Names longer than ten characters are skipped, so stoul never sees more than ten digits.
        if (name.empty() || name.size() > 10) continue;
        bool numeric = true;
        for (char c : name) numeric = numeric && std::isdigit(static_cast<unsigned char>(c));
        if (!numeric) continue;
        std::string comm = ReadWholeFile(it->path().string() + "/comm");
        // A process that ended during the walk is left out.
        if (comm.empty()) continue;
        // comm ends in a newline, which is dropped from the name.
        if (comm.back() == '\n') comm.pop_back();
        list.push_back(ProcessEntry{static_cast<std::uint32_t>(std::stoul(name)), comm});
    }
    return list;
}

bool IsWineLoader(const std::string& exePath) {
    const std::string name = BaseName(exePath);
    return name == "wine" || name == "wine64" || name == "wine-preloader" ||
           name == "wine64-preloader";
}

std::string WindowsPathInPrefix(const std::string& windowsPath, const std::string& prefix) {
    std::string path = windowsPath;
    if (path.rfind("\\\\?\\", 0) == 0) path = path.substr(4);
    // Only absolute drive-letter paths are accepted; UNC and relative paths give an empty string.
    if (path.size() < 3 || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':' ||
        (path[2] != '\\' && path[2] != '/'))
        return {};
    std::error_code ec;
    // For example, "C:\Poker\party.exe" looks up prefix/dosdevices/c: and leaves "Poker/party.exe"
    // to be joined under the directory that link resolves to.
    const std::string drive = prefix + "/dosdevices/" +
                              static_cast<char>(std::tolower(static_cast<unsigned char>(path[0]))) +
                              ":";
    fs::path root = fs::canonical(drive, ec);
    // canonical fails when the drive link or its target is missing, which counts as an unmapped
    // drive.
    if (ec) return {};
    std::string rest = path.substr(3);
    for (char& c : rest)
        if (c == '\\') c = '/';
    std::string joined = root.string();
    // Exactly one separator goes between the drive root and the rest, including when the root is
    // "/".
    if (joined.empty() || joined.back() != '/') joined += '/';
    return ResolvePathNoCase(joined + rest);
}

std::string ProcessExePathFromProc(std::uint32_t pid, const std::string& procRoot) {
    const std::string procDir = procRoot + "/" + std::to_string(pid);
    std::error_code ec;
    fs::path exe = fs::read_symlink(procDir + "/exe", ec);
    if (ec) return {};
    std::string exePath = exe.string();
    // A process not run by Wine has its exe link as its answer.
    if (!IsWineLoader(exePath)) return exePath;

    const auto args = SplitNul(ReadWholeFile(procDir + "/cmdline"));
    if (args.empty()) return exePath;
    std::string prefix = WinePrefixOf(procDir);
    if (prefix.empty()) return exePath;
    // Wine shows the Windows program as the first argument; a loader started
    // as "wine program.exe" still has it second.
    for (std::size_t i = 0; i < args.size() && i < 2; ++i) {
        const std::string program = ProgramOfCommandLine(args[i]);
        std::string mapped = WindowsPathInPrefix(program, prefix);
        if (!mapped.empty()) return mapped;
        // The second argument of "wine /home/u/party.exe" is a Unix path with no drive letter; it
        // is returned as it stands.
        if (i == 1 && program.size() > 4 && program.front() == '/' &&
            ToLower(program.substr(program.size() - 4)) == ".exe")
            return program;
    }
    return exePath;
}

} // namespace quorvel::platform
