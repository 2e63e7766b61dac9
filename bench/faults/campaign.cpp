/*
 * Shared machinery for the fault campaign's parts. Counts holds the report's figures behind its
 * own mutex. Campaign writes timestamped lines to the events and findings logs under logMutex_,
 * hands out numbered private folders, and builds each child's environment and argv. Launch and
 * InFolder wrap argv for Wine or another user, and ChildEnv supplies the variables. After a child
 * ends, its output goes through ScanOutput and its wait status through CheckExit, and any problem
 * becomes a counted Finding. RequestStop sets a flag that Stopping reads, and the parts poll it
 * between runs.
 */
#include "campaign.h"

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace quorvel::faults {

namespace fs = std::filesystem;

namespace {
// Atomic, so that the Ctrl-C handler can set it while the parts' threads poll it without a lock.
std::atomic<bool> stopRequested{false};
} // namespace

void RequestStop() {
    stopRequested = true;
}

bool Stopping() {
    return stopRequested;
}

// operator[] starts an unseen name at 0, so the first Add of 3 leaves it at 3.
void Counts::Add(const std::string& name, long long n) {
    std::lock_guard lock(mutex_);
    values_[name] += n;
}

// Uses find rather than operator[], so asking for an unknown name reads 0 and adds nothing to the
// map.
long long Counts::Get(const std::string& name) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(name);
    return it == values_.end() ? 0 : it->second;
}

void Counts::Set(const std::string& name, long long value) {
    std::lock_guard lock(mutex_);
    values_[name] = value;
}

// rfind(prefix, 0) == 0 is a starts-with test, so an empty prefix returns every figure; the copy
// is taken under the lock.
std::map<std::string, long long> Counts::StartingWith(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    std::map<std::string, long long> found;
    for (const auto& [name, value] : values_)
        if (name.rfind(prefix, 0) == 0) found[name] = value;
    return found;
}

// The logs are opened here, in options.out, for the campaign's whole life. Under Wine the shared
// TMPDIR folder is made once, before any child needs it; a failure to make it is ignored.
Campaign::Campaign(Options o, Programs p, std::string tmpRoot)
    : options(std::move(o)), programs(std::move(p)), tmpRoot_(std::move(tmpRoot)) {
    events_.open(options.out + "/events.log");
    findings_.open(options.out + "/findings.log");
    if (UnderWine()) {
        std::error_code ec;
        fs::create_directories(WineTmp(), ec);
    }
}

// Milliseconds since t0, split into seconds and a three-digit remainder: 123456 ms gives
// "123.456".
std::string Campaign::Stamp(Clock::time_point t) const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - t0).count();
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(ms / 1000),
                  static_cast<long long>(ms < 0 ? -ms % 1000 : ms % 1000));
    return text;
}

// One mutex guards both log streams, so lines from parallel parts never interleave. Each line is
// flushed at once, so the log stays complete if the campaign is killed.
void Campaign::Event(const std::string& text, bool loud) {
    std::lock_guard lock(logMutex_);
    const std::string line = Stamp(Clock::now()) + " " + text;
    events_ << line << "\n";
    events_.flush();
    if (loud) std::cout << "faults: " << text << std::endl;
}

// A finding also goes into events.log, so that log alone shows the whole order of what happened.
void Campaign::Finding(const std::string& text) {
    std::lock_guard lock(logMutex_);
    const std::string line = Stamp(Clock::now()) + " " + text;
    findings_ << line << "\n";
    findings_.flush();
    events_ << line << "\n";
    events_.flush();
    // The first line of a finding is enough on the console.
    std::cout << "faults: FOUND " << text.substr(0, text.find('\n')) << std::endl;
}

// The number is drawn under the lock, so two parts asking for the same name still get different
// folders: the third folder named "cli-7" becomes "00003-cli-7". create_directories throws if the
// folders cannot be made.
std::string Campaign::NewFolder(const std::string& name) {
    int number;
    {
        std::lock_guard lock(logMutex_);
        number = ++folders_;
    }
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%05d-", number);
    const fs::path folder = fs::path(tmpRoot_) / (prefix + name);
    fs::create_directories(folder / "tmp");
    fs::create_directories(folder / "run");
    // Traversable, so that a child run as another user reaches its own files.
    chmod(folder.c_str(), 0755);
    // run/ becomes the child's XDG_RUNTIME_DIR, which the XDG convention expects to be private to
    // its user (mode 0700).
    chmod((folder / "run").c_str(), 0700);
    return folder.string();
}

// The error_code overload keeps a failed removal from throwing; what is left of the folder stays
// behind.
void Campaign::RemoveFolder(const std::string& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// Returns the child's environment from e2e::ChildEnvironment: variables that could steer the child
// (tracing, scaling, session bus, sanitizer leak options) are dropped, and fixed folders, locale
// and sanitizer options are set.
std::vector<std::string> Campaign::ChildEnv(const std::string& display, const std::string& folder,
                                            const std::vector<std::string>& extra) const {
    std::vector<std::string> add = {
        "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + folder + "/run", "TMPDIR=" + folder + "/tmp",
        "XDG_CACHE_HOME=" + folder + "/tmp", "LC_ALL=C.UTF-8", "LANG=C.UTF-8",
        // Freed memory is handed back at once, so that VmRSS follows what is
        // in use; a fault ends the child with its report.
        "ASAN_OPTIONS=quarantine_size_mb=0", "UBSAN_OPTIONS=print_stacktrace=1"};
    std::vector<std::string> remove = {"XAUTHORITY",
                                       "WAYLAND_DISPLAY",
                                       "QUORVEL_TRACE",
                                       "QUORVEL_QUIT_AFTER_MS",
                                       "LC_NUMERIC",
                                       "LANGUAGE",
                                       "DBUS_SESSION_BUS_ADDRESS",
                                       "SESSION_MANAGER",
                                       "QT_SCALE_FACTOR",
                                       "QT_SCREEN_SCALE_FACTORS",
                                       "LSAN_OPTIONS",
                                       "QUORVEL_BUILD"};
    // The per-child TMPDIR is swapped for the shared WineTmp folder, so every Windows child finds
    // the same wineserver.
    if (UnderWine()) {
        // Its TMPDIR names the wineserver a program talks to.
        add.erase(std::remove_if(add.begin(), add.end(),
                                 [](const std::string& e) { return e.rfind("TMPDIR=", 0) == 0; }),
                  add.end());
        add.push_back("TMPDIR=" + WineTmp());
    }
    // An empty display also strips any inherited DISPLAY, so the child really runs without one.
    if (display.empty())
        remove.push_back("DISPLAY");
    else
        add.push_back("DISPLAY=" + display);
    add.insert(add.end(), extra.begin(), extra.end());
    return e2e::ChildEnvironment(remove, add);
}

// Builds, for example, {"env", "-C", "/f", "calc", "Ah"} from folder "/f" and argv {"calc", "Ah"}.
// With asUser it is prefixed by setpriv with that user's uid and gid and no extra groups. If
// getpwnam finds no such user, the prefix is left out and the child runs as the current user.
std::vector<std::string> Campaign::InFolder(const std::string& folder,
                                            const std::vector<std::string>& argv,
                                            const std::string& asUser) const {
    std::vector<std::string> full;
    if (!asUser.empty()) {
        const passwd* user = getpwnam(asUser.c_str());
        if (user) {
            full = {"setpriv", "--reuid=" + std::to_string(user->pw_uid),
                    "--regid=" + std::to_string(user->pw_gid), "--clear-groups", "--"};
        }
    }
    full.insert(full.end(), {"env", "-C", folder});
    full.insert(full.end(), argv.begin(), argv.end());
    return full;
}

std::string Campaign::WinePrefix(const std::string& part) const {
    return options.windows + "/wineprefix-faults-" + part;
}

// Natively argv is returned unchanged. Under Wine {"calc", "Ah"} becomes {wineRun,
// "<windows>/wineprefix-faults-cli", "calc", "Ah"}.
std::vector<std::string> Campaign::Launch(const std::string& part,
                                          const std::vector<std::string>& argv) const {
    if (!UnderWine()) return argv;
    std::vector<std::string> full = {programs.wineRun, WinePrefix(part)};
    full.insert(full.end(), argv.begin(), argv.end());
    return full;
}

// The first noteworthy line of any kind becomes the summary. Sanitizer header lines are counted
// one each, and a bare mention of a sanitizer only marks that a report was seen.
bool Campaign::ScanOutput(const std::string& who, const std::vector<std::string>& lines) {
    int reports = 0, xErrors = 0, exceptions = 0;
    bool mentioned = false;
    std::string first;
    for (const auto& line : lines) {
        // Wine's words for an exception no handler took (winedbg's, or its own).
        if (line.find("Unhandled exception") != std::string::npos ||
            line.find("Unhandled page fault") != std::string::npos ||
            line.find("Unhandled stack overflow") != std::string::npos) {
            ++exceptions;
            if (first.empty()) first = line;
        }
        const bool header = line.find("runtime error:") != std::string::npos ||
                            line.find("ERROR: AddressSanitizer") != std::string::npos ||
                            line.find("ERROR: LeakSanitizer") != std::string::npos;
        if (header) {
            ++reports;
            if (first.empty()) first = line;
        } else if (line.find("AddressSanitizer") != std::string::npos ||
                   line.find("LeakSanitizer") != std::string::npos) {
            mentioned = true;
            if (first.empty()) first = line;
        }
        if (line.find("X Error") != std::string::npos) {
            ++xErrors;
            if (first.empty()) first = line;
        }
    }
    // A report whose first line was lost still counts once.
    if (reports == 0 && mentioned) reports = 1;
    if (reports) counts.Add("sanitizer reports", reports);
    if (xErrors) counts.Add("X errors", xErrors);
    if (exceptions) counts.Add("unhandled exceptions", exceptions);
    if (reports || xErrors || exceptions) {
        std::string text =
            who + ": " + std::to_string(reports) + " sanitizer report(s), " +
            std::to_string(xErrors) + " X error(s)" +
            (exceptions ? ", " + std::to_string(exceptions) + " unhandled exception(s)" : "") +
            ": " + first;
        // The report itself, for the findings log.
        int kept = 0;
        // Up to 60 lines that look like part of a report are appended: sanitizer and runtime-error
        // lines, stack frames ("    #"), indented continuation lines, X errors and Wine's
        // "Unhandled" lines.
        for (const auto& line : lines) {
            if (kept >= 60) break;
            if (line.find("Sanitizer") != std::string::npos ||
                line.find("runtime error") != std::string::npos || line.find("    #") == 0 ||
                line.find("X Error") != std::string::npos || line.find("  ") == 0 ||
                line.find("Unhandled") != std::string::npos) {
                text += "\n    " + line;
                ++kept;
            }
        }
        Finding(text);
    }
    return reports == 0 && xErrors == 0 && exceptions == 0;
}

// A signal equal to sentSignal is expected: a child sent SIGKILL that dies of SIGKILL returns
// true. A native exit status is not judged here. Under Wine, exit status 3 with no signal sent
// counts as a crash.
bool Campaign::CheckExit(const std::string& who, int status, int sentSignal) {
    if (UnderWine() && sentSignal == 0 && WIFEXITED(status) && WEXITSTATUS(status) > 2) {
        counts.Add("crashes");
        Finding(who + ": ended with exit status " + std::to_string(WEXITSTATUS(status)) +
                ", as a Windows program ends on an exception");
        return false;
    }
    if (!WIFSIGNALED(status) || WTERMSIG(status) == sentSignal) return true;
    counts.Add("crashes");
    Finding(who + ": died of signal " + std::to_string(WTERMSIG(status)) + " (" +
            strsignal(WTERMSIG(status)) + ")");
    return false;
}

// The same seed and part always give the same sequence; different parts get different streams from
// the same seed.
std::mt19937 Campaign::Rng(int part) const {
    std::seed_seq seq{options.seed, static_cast<std::uint32_t>(part)};
    return std::mt19937(seq);
}

std::vector<std::string> Texts(const std::vector<e2e::Line>& lines) {
    std::vector<std::string> texts;
    texts.reserve(lines.size());
    for (const auto& l : lines) texts.push_back(l.text);
    return texts;
}

// Only one trailing CR is removed.
std::string Chomp(std::string text) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

// atol skips the blanks after "VmRSS:" and stops at " kB", so "VmRSS:   1234 kB" gives 1234. It
// returns -1 when the status file cannot be read or has no VmRSS line.
long ReadRssKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

} // namespace quorvel::faults
