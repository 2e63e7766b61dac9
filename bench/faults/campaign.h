// What the parts of the fault campaign share: the options, the programs under
// test, the counts of the report, private folders and environments for the
// children, and the scan of a child's output for sanitizer reports and X
// errors. The parts run side by side, so everything here is thread-safe.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "e2e_process.h"

namespace quorvel::faults {

using e2e::Clock;

struct Options {
    std::string build;   // the build under test, or the native build beside the Windows one
    std::string windows; // the Windows build under test, run under Wine (empty: none)
    std::string out;     // logs and the report
    int cycles = 1000;
    int windowOps = 400;
    int bitmapRounds = 8;
    int cliRuns = 3000;
    long long evalLines = 1000000;
    int stepMs = 700;
    std::uint32_t seed = 0;
    bool shortRun = false;
};

struct Programs {
    std::string quorvel, calc, demo;
    std::string demoImages; // the demo's PartyPoker/Images
    // The native quorvel-calc: what the views are judged against.
    std::string referenceCalc;
    // Under Wine: the script that runs a Windows program in a prefix, and the
    // program that does to windows what other Windows programs may do.
    std::string wineRun, windowOps;
    // A copy of the demo, made before any child starts: a copy made later may
    // still be open for writing in a child forked meanwhile, and then cannot
    // be run (ETXTBSY). Client folders link to it.
    std::string demoCopy;
};

// The report's figures, by name.
class Counts {
  public:
    void Add(const std::string& name, long long n = 1);
    long long Get(const std::string& name) const;
    void Set(const std::string& name, long long value);
    // The figures whose names start with prefix, by name.
    std::map<std::string, long long> StartingWith(const std::string& prefix) const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, long long> values_;
};

class Campaign {
  public:
    Campaign(Options options, Programs programs, std::string tmpRoot);

    const Options options;
    const Programs programs;
    const Clock::time_point t0 = Clock::now();
    Counts counts;

    // Seconds since the campaign began, for logs ("123.456").
    std::string Stamp(Clock::time_point t) const;
    // A line in out/events.log, and on standard output when loud.
    void Event(const std::string& text, bool loud = false);
    // A finding (crash, report, misread, wrong message) in out/findings.log and
    // on standard output.
    void Finding(const std::string& text);

    // A new private folder for one child, with run/ (its XDG_RUNTIME_DIR) and
    // tmp/ inside; removed by RemoveFolder.
    std::string NewFolder(const std::string& name);
    void RemoveFolder(const std::string& folder);

    // The child's environment: its display (none when empty), its folders,
    // a fixed locale, the sanitizers' options.
    std::vector<std::string> ChildEnv(const std::string& display, const std::string& folder,
                                      const std::vector<std::string>& extra = {}) const;
    // argv that runs program in folder (through env -C), optionally as another user.
    std::vector<std::string> InFolder(const std::string& folder,
                                      const std::vector<std::string>& argv,
                                      const std::string& asUser = {}) const;

    // The Windows build is under test, its programs run under Wine.
    bool UnderWine() const { return !programs.wineRun.empty(); }
    // The Wine prefix of one part of the campaign (tables, bitmaps, cli):
    // a wineserver serves the X display it started on, and the parts have
    // displays of their own.
    std::string WinePrefix(const std::string& part) const;
    // Wine finds a prefix's wineserver through a folder in TMPDIR: every
    // Windows program of the campaign has this one, whatever its own folder.
    std::string WineTmp() const { return tmpRoot_ + "/wine-tmp"; }
    // argv as it is run: under Wine through wineRun in the part's prefix.
    std::vector<std::string> Launch(const std::string& part,
                                    const std::vector<std::string>& argv) const;

    // Counts sanitizer reports, X errors and (under Wine) unhandled exceptions
    // in a child's output; true when clean.
    bool ScanOutput(const std::string& who, const std::vector<std::string>& lines);
    // A child that died of a signal it was not sent (0: none was) is a crash;
    // true when it was not. Under Wine, where an unhandled exception ends a
    // program with the low byte of its code, so is an exit status above 2.
    bool CheckExit(const std::string& who, int waitStatus, int sentSignal);

    // A random generator for one part, from the campaign's seed.
    std::mt19937 Rng(int part) const;

  private:
    std::string tmpRoot_;
    mutable std::mutex logMutex_;
    std::ofstream events_, findings_;
    int folders_ = 0;
};

// The texts of a child's lines.
std::vector<std::string> Texts(const std::vector<e2e::Line>& lines);
// A line without the CR a Windows program's text-mode output ends it with.
std::string Chomp(std::string text);

// VmRSS of a process in KiB, or -1.
long ReadRssKiB(pid_t pid);

// Set by Ctrl-C (safe in a signal handler): each part ends after its run under way.
void RequestStop();
bool Stopping();

} // namespace quorvel::faults
