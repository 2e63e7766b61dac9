/*
 * Runs fault rounds in which a card picture of a demo table client is damaged while the table
 * runs, and checks that quorvel-calc --follow then reports that file with a fitting cause and
 * exits with status 1. Each round shuffles the damage kinds, and RunOne runs each kind in its own
 * scratch folder: it links the table program, copies its images, starts it, waits for its window,
 * damages one random picture with Apply, and hands over to Follow, which judges the follower's
 * output and exit. Results go to the campaign's counts and findings and to one line per run in
 * bitmaps.log. Both child processes are stopped with SIGTERM, then SIGKILL, and the folder is
 * removed.
 */
#include "bitmaps.h"

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

namespace quorvel::faults {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using e2e::Process;

constexpr const char* kMessage = "Sorry, but an error occured. Please email following to "
                                 "support@quorvel.example  [Error: ";

// The name is both the label in logs and folder names and the exact key Apply and RunOne compare
// against, so renaming one entry means changing those string tests too.
struct Damage {
    const char* name;
    // Fragments of a cause that fits (lower case); any one will do.
    std::vector<std::string> causes;
};

// Built once on first call; Run copies the list before shuffling, so this order itself never
// changes.
const std::vector<Damage>& Damages() {
    static const std::vector<Damage> damages = {
        {"cut in half", {"not a valid windows bitmap"}},
        {"pixel data offset past the end", {"not a valid windows bitmap"}},
        {"more rows than the file holds", {"not a valid windows bitmap"}},
        {"garbage", {"not a valid windows bitmap"}},
        {"empty file", {"not a valid windows bitmap", "empty"}},
        {"directory in its place", {"directory"}},
        {"missing file", {"not found", "no such file"}},
        {"no read permission", {"permission denied"}},
    };
    return damages;
}

// A file that cannot be read yields too few bytes, and Apply's 54-byte check then refuses it.
std::vector<unsigned char> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Writes v little-endian, as bitmap headers store it: 0x12345678 becomes 78 56 34 12. at() throws
// instead of writing past the end.
void PutU32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t GetU32(const std::vector<unsigned char>& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{b.at(at + i)} << (8 * i);
    return v;
}

// Damages the picture at path; false when that could not be done.
bool Apply(const std::string& kind, const fs::path& path, std::mt19937& rng) {
    // The first three kinds act on the file system, not the bytes, so they come before any read.
    std::error_code ec;
    if (kind == "directory in its place") {
        fs::remove(path, ec);
        return fs::create_directory(path, ec);
    }
    if (kind == "missing file") return fs::remove(path, ec);
    if (kind == "no read permission") return chmod(path.c_str(), 0) == 0;
    std::vector<unsigned char> bytes = ReadAll(path);
    // 54 bytes is the 14-byte file header plus a 40-byte info header; anything shorter is not
    // damaged and counts as a setup failure.
    if (bytes.size() < 54) return false;
    if (kind == "cut in half") {
        bytes.resize(bytes.size() / 2);
    } else if (kind == "pixel data offset past the end") {
        // Offset 10 holds the start of the pixel data; pointing it 1000 bytes past the end leaves
        // the header otherwise intact.
        PutU32(bytes, 10, static_cast<std::uint32_t>(bytes.size() + 1000));
    } else if (kind == "more rows than the file holds") {
        // A header size of 12 at offset 14 marks the old core header, whose height is 16 bits at
        // offset 20; otherwise the height is 32 bits at offset 22. The sign is kept, so a
        // bottom-up 100 becomes 400 and a top-down -100 becomes -400, and the 16-bit case is
        // clamped to fit.
        if (GetU32(bytes, 14) == 12) {
            const auto rows = static_cast<std::int16_t>(bytes[20] | bytes[21] << 8);
            const int more = std::clamp(rows * 4, -32768, 32767);
            bytes[20] = static_cast<unsigned char>(more);
            bytes[21] = static_cast<unsigned char>(more >> 8);
        } else {
            const auto rows = static_cast<std::int32_t>(GetU32(bytes, 22));
            PutU32(bytes, 22, static_cast<std::uint32_t>(std::int64_t{rows} * 4));
        }
    } else if (kind == "garbage") {
        // Only the low byte of each 32-bit draw is kept.
        for (auto& b : bytes) b = static_cast<unsigned char>(rng());
        // Not even the signature of a bitmap.
        if (bytes[0] == 'B') bytes[0] = 'G';
    } else if (kind == "empty file") {
        bytes.clear();
    } else {
        return false;
    }
    WriteAll(path, bytes);
    return true;
}

// lchown changes links themselves rather than their targets. Every entry is tried even after a
// failure, because the lchown call is evaluated before "&& ok"; any failure or iteration error
// makes the result false.
bool ChownTree(const fs::path& root, uid_t uid, gid_t gid) {
    bool ok = lchown(root.c_str(), uid, gid) == 0;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(root, ec))
        ok = lchown(entry.path().c_str(), uid, gid) == 0 && ok;
    return ok && !ec;
}

std::string Lower(std::string text) {
    // tolower takes an unsigned char value, so negative chars are cast first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class DamagedBitmaps {
  public:
    DamagedBitmaps(Campaign& campaign, std::string display)
        : c_(campaign), display_(std::move(display)), rng_(campaign.Rng(2)) {
        // Opening without a mode truncates, so each campaign starts a fresh log.
        log_.open(c_.options.out + "/bitmaps.log");
    }

    void Run() {
        // Every round tries all eight kinds in a new random order, and stops between runs once
        // Stopping() is true.
        for (int round = 1; round <= c_.options.bitmapRounds && !Stopping(); ++round) {
            std::vector<Damage> order = Damages();
            std::shuffle(order.begin(), order.end(), rng_);
            for (const auto& damage : order)
                if (!Stopping()) RunOne(round, damage);
            c_.Event("damaged card pictures: round " + std::to_string(round) + " of " +
                         std::to_string(c_.options.bitmapRounds) + " done",
                     true);
        }
    }

  private:
    void Fail(const std::string& what, const std::string& detail) {
        c_.counts.Add("damaged-bitmap runs: " + what);
        c_.Finding("damaged card picture: " + detail);
    }

    void RunOne(int round, const Damage& damage) {
        const std::string kind = damage.name;
        std::string user;
        // The Wine case has to be checked first: otherwise the branch below would switch to
        // nobody, whom the prefix does not serve.
        if (kind == "no read permission" && c_.UnderWine() && geteuid() == 0) {
            // Root reads any file, and a Wine prefix serves only its owner.
            c_.counts.Add("damaged-bitmap runs skipped");
            c_.Event("under Wine as root the unreadable picture is skipped");
            return;
        }
        if (kind == "no read permission" && geteuid() == 0) {
            // Root reads any file: the programs run as nobody instead.
            if (!getpwnam("nobody")) {
                c_.counts.Add("damaged-bitmap runs skipped");
                c_.Event("no user nobody: the unreadable picture is skipped", true);
                return;
            }
            user = "nobody";
        }
        std::string slug = kind;
        // Round 2 of "cut in half" gets the folder name "bitmap-2-cut-in-half".
        std::replace(slug.begin(), slug.end(), ' ', '-');
        const std::string folder = c_.NewFolder("bitmap-" + std::to_string(round) + "-" + slug);
        const fs::path client = fs::path(folder) / "client";
        fs::create_directories(client / "PartyPoker");
        std::error_code ec;
        const std::string tableName = c_.UnderWine() ? "party-table.exe" : "party-table";
        // If the link fails, the copy is skipped and ec carries the error to the check below.
        fs::create_hard_link(c_.programs.demoCopy, client / tableName, ec);
        if (!ec)
            fs::copy(c_.programs.demoImages, client / "PartyPoker" / "Images",
                     fs::copy_options::recursive, ec);
        std::vector<std::string> extra;
        if (!user.empty()) {
            const passwd* pw = getpwnam(user.c_str());
            // A nobody run needs the whole folder owned by nobody and a HOME inside it.
            if (!ec && !ChownTree(folder, pw->pw_uid, pw->pw_gid))
                ec = std::make_error_code(std::errc::operation_not_permitted);
            extra.push_back("HOME=" + folder + "/tmp");
        }
        // Counted before the setup check, so setup failures are runs too.
        c_.counts.Add("damaged-bitmap runs");
        const std::string name = "damaged picture run " + std::to_string(round) + " (" + kind + ")";
        if (ec) {
            Fail("setup failed", name + ": cannot set up its client folder: " + ec.message());
            c_.RemoveFolder(folder);
            return;
        }

        const std::string exe = (client / tableName).string();
        Process table(name + " table",
                      c_.InFolder(folder,
                                  c_.Launch("bitmaps", {exe, "--seed", std::to_string(rng_()),
                                                        "--step-ms", "1000"}),
                                  user),
                      c_.ChildEnv(display_, folder, extra));
        std::size_t seen = 0;
        bool shown = false;
        // Reads only stdout lines not yet seen; stops on the first line starting with "window: ",
        // on closed output, or after 20 s.
        e2e::PollUntil(Clock::now() + 20s, [&] {
            for (const auto& l : table.Out().LinesFrom(seen)) {
                ++seen;
                if (l.text.rfind("window: ", 0) == 0) shown = true;
            }
            return shown || table.Out().Closed();
        });

        // The 78 pictures Quorvel reads; the folder holds the card back too.
        std::vector<std::string> files;
        // Thirteen ranks times six endings match the 78 pictures; the card back does not. Sorting
        // makes the pick depend only on the rng state, not on directory order.
        for (const auto& entry : fs::directory_iterator(client / "PartyPoker" / "Images", ec)) {
            const std::string name = entry.path().filename().string();
            if (std::regex_match(name, std::regex("[A2-9TJQK](c|d|h|s|cg|db)\\.bmp")))
                files.push_back(name);
        }
        std::sort(files.begin(), files.end());
        const std::string file =
            files.empty() ? std::string("Ac.bmp") : files[rng_() % files.size()];
        // Canonical so the path compared in Follow is absolute and free of links, like the one the
        // program names.
        const fs::path picture = fs::canonical(client, ec) / "PartyPoker" / "Images" / file;
        std::string outcome;
        // A picture is damaged only once the table has shown its window.
        if (!shown) {
            std::string err;
            for (const auto& l : table.Err().Lines()) err += "\n    " + l.text;
            Fail("no table", name + ": the table showed no window within 20 s" + err);
            outcome = "no table";
        } else if (!Apply(kind, picture, rng_)) {
            Fail("setup failed", name + ": could not damage " + picture.string());
            outcome = "not damaged";
        } else {
            outcome = Follow(name, folder, user, extra, picture.string(), damage);
        }
        log_ << "+" << c_.Stamp(Clock::now()) << " " << name << ": " << file << ": " << outcome
             << "\n";
        log_.flush();

        // The signal actually sent lets CheckExit accept a death by that signal.
        table.Signal(SIGTERM);
        int sent = SIGTERM;
        if (!table.WaitExit(10s)) {
            table.Signal(SIGKILL);
            sent = SIGKILL;
        }
        table.Stop();
        c_.ScanOutput(name + " table", Texts(table.Err().Lines()));
        c_.CheckExit(name + " table", table.ExitStatus(), sent);
        c_.RemoveFolder(folder);
    }

    // quorvel-calc --follow at the damaged table; what came of it, for the log.
    std::string Follow(const std::string& name, const std::string& folder, const std::string& user,
                       const std::vector<std::string>& extra, const std::string& picture,
                       const Damage& damage) {
        Process follow(
            name + " follow",
            c_.InFolder(folder, c_.Launch("bitmaps", {c_.programs.calc, "--follow"}), user),
            c_.ChildEnv(display_, folder, extra));
        // The first connect attempt comes 3 s after the start.
        int sent = 0;
        // 20 s leaves room for the first connect attempt at 3 s plus the read and report.
        const bool ended = follow.WaitExit(20s);
        if (!ended) {
            follow.Signal(SIGTERM);
            sent = SIGTERM;
            if (!follow.WaitExit(5s)) {
                follow.Signal(SIGKILL);
                sent = SIGKILL;
            }
        }
        follow.Stop();
        auto err = Texts(follow.Err().Lines());
        for (auto& l : err) l = Chomp(l);
        c_.ScanOutput(name + " follow", err);
        const bool crashed = !c_.CheckExit(name + " follow", follow.ExitStatus(), sent);
        std::string message;
        // If several lines match, the last one is kept.
        for (const auto& l : err)
            if (l.rfind(kMessage, 0) == 0) message = l;
        std::string all;
        for (const auto& l : err) all += "\n    " + l;

        // Checks run in this order, so each run gets exactly one outcome: hang, crash, no message,
        // other file, wrong cause, wrong status, or right.
        if (!ended) {
            Fail("hangs", name + ": quorvel-calc --follow still ran after 20 s" + all);
            return "hang";
        }
        if (crashed) {
            c_.counts.Add("damaged-bitmap runs: crashes");
            return "crash";
        }
        if (message.empty()) {
            Fail("no message", name + ": no message for " + picture + all);
            return "no message";
        }
        const std::string named = message.substr(std::string(kMessage).size());
        // A Windows program names the file as Wine shows it: Z:\tmp\...
        std::string seen = picture;
        if (c_.UnderWine()) {
            std::replace(seen.begin(), seen.end(), '/', '\\');
            seen = "Z:" + seen;
        }
        const std::string start = seen + ": ";
        if (named.rfind(start, 0) != 0 || named.back() != ']') {
            Fail("other file named",
                 name + ": the message names another file than " + picture + ":\n    " + message);
            return "other file named";
        }
        // The file prefix and the closing bracket are dropped: "Z:\tmp\a\Ac.bmp: Empty file]"
        // gives "Empty file", whose lower case contains the fragment "empty".
        const std::string cause = named.substr(start.size(), named.size() - start.size() - 1);
        const std::string lower = Lower(cause);
        const bool fits =
            std::any_of(damage.causes.begin(), damage.causes.end(),
                        [&](const std::string& f) { return lower.find(f) != std::string::npos; });
        if (!fits) {
            Fail("wrong cause", name + ": the cause \"" + cause + "\" does not fit " + damage.name +
                                    " (" + picture + ")");
            return "wrong cause: " + cause;
        }
        const int status = follow.ExitStatus();
        // A normal exit with code 1 is required; death by a signal also fails here.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) {
            Fail("wrong status", name + ": the message came, but the exit status was " +
                                     std::to_string(WEXITSTATUS(status)) + ", not 1");
            return "wrong status";
        }
        c_.counts.Add("damaged-bitmap messages right");
        return "right: " + cause;
    }

    Campaign& c_;
    std::string display_;
    std::mt19937 rng_;
    std::ofstream log_;
};

} // namespace

// The object is made and run at once; its log is closed when it is destroyed at the end of the
// statement.
void RunDamagedBitmaps(Campaign& campaign, const std::string& display) {
    DamagedBitmaps(campaign, display).Run();
}

} // namespace quorvel::faults
