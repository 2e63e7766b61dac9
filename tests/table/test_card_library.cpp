/*
 * Tests the card library loader, the deck tool and the deck's bitmap writer and rasteriser. Most
 * library tests copy the deck's image folders into a scratch folder, spoil one file, and then
 * check the loaded pictures or the exact "<path>: <cause>" message, which LoadError turns from a
 * CardLibraryError into a string. The expected messages assume the load walks 78 files in a fixed
 * order and stops at the first that fails, so a test can predict which path is named. The deck
 * tests check that different cards lie far apart, that the written files decode back to the drawn
 * pixels, and that paths fill by the nonzero rule.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "raster.h"
#include "table/bmp_decoder.h"
#include "table/card_library.h"
#include "table/recognizer.h"
#include "table_test_support.h"

namespace quorvel {
namespace {

// Where our deck's tables put the cards.
constexpr const ClientProfile& P = kPartyPokerProfile;

namespace fs = std::filesystem;
using testing::DeckFolder;
using testing::ScratchFolder;

// Two pictures match only when their sizes and every halftone value agree; tests use this where
// they need whole-picture equality rather than a distance.
bool SamePicture(const HalftonePicture& a, const HalftonePicture& b) {
    return a.width == b.width && a.height == b.height && a.bits == b.bits;
}

// A client folder holding a copy of the deck's PartyPoker images, to be spoilt.
std::string CopyOfPartyDeck() {
    // Copying into a scratch folder keeps the deck itself intact while a test spoils its copy.
    std::string folder = ScratchFolder();
    // The client folder must exist first, because fs::copy creates only the last folder of its
    // target.
    fs::create_directories(folder + "/PartyPoker");
    fs::copy(DeckFolder() + "/PartyPoker/Images", folder + "/PartyPoker/Images");
    return folder;
}

// Turns a failed load into its message text so tests can compare strings; a load that succeeds
// gives "(no error)", which no expected cause begins with.
std::string LoadError(const std::string& folder, int kind) {
    try {
        LoadCardLibrary(folder, kind);
    } catch (const CardLibraryError& e) {
        return e.what();
    }
    return "(no error)";
}

// The cases show that ImageFolder adds a separator after the client folder only when one is
// missing, and always ends with a separator; on Windows the added separators are backslashes even
// after a forward slash, and an empty client folder gives a path that starts at the separator.
TEST(CardLibrary, ImageFolderIsTheSameWithAndWithoutTheTrailingSlash) {
    struct Case {
        std::string clientFolder;
        int kind;
        std::string expected;
    };
    const Case cases[] = {
#ifdef _WIN32
        {"C:\\Poker\\", kPartyPoker, "C:\\Poker\\PartyPoker\\Images\\"},
        {"C:\\Poker", kPartyPoker, "C:\\Poker\\PartyPoker\\Images\\"},
        {"Z:\\tmp\\client\\", kEmpirePoker, "Z:\\tmp\\client\\EmpirePoker\\Images\\"},
        {"C:/Poker/", kPartyPoker, "C:/Poker/PartyPoker\\Images\\"},
        {"", kPartyPoker, "\\PartyPoker\\Images\\"},
#else
        {"/opt/poker/", kPartyPoker, "/opt/poker/PartyPoker/Images/"},
        {"/opt/poker", kPartyPoker, "/opt/poker/PartyPoker/Images/"},
        {"/opt/poker/", kEmpirePoker, "/opt/poker/EmpirePoker/Images/"},
        {"/opt/poker", kEmpirePoker, "/opt/poker/EmpirePoker/Images/"},
        {"", kPartyPoker, "/PartyPoker/Images/"},
#endif
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageFolder(c.clientFolder, c.kind), c.expected) << c.clientFolder;
}

TEST(CardLibrary, LoadsTheSeventyEightEntriesInClubsDiamondsHeartsSpadesOrder) {
    const CardImageList library = LoadCardLibrary(DeckFolder(), kPartyPoker);
    ASSERT_EQ(library.size(), 78u);

    // Clubs and diamonds come in pairs, standard then alternative colour.
    std::size_t i = 0;
    // Suits 0 and 1 have two entries per rank and suits 2 and 3 one, so 13×2×2 + 13×2 = 78: clubs
    // fill entries 0–25, diamonds 26–51 and hearts start at 52.
    for (int suit = 0; suit < 4; ++suit)
        for (Rank rank = 1; rank <= 13; ++rank)
            for (int copy = 0; copy < (suit < 2 ? 2 : 1); ++copy, ++i) {
                // Stops the walk before it indexes past a library shorter than expected.
                ASSERT_LT(i, library.size());
                EXPECT_EQ(library[i].suit, suit) << "entry " << i;
                EXPECT_EQ(library[i].rank, rank) << "entry " << i;
            }

    // The file names follow the library's order, so index 1 is the clubs' alternative, 26 the
    // first diamond and 52 the first heart.
    const auto names = CardFileNames();
    EXPECT_EQ(names.front().name, "Ac.bmp");
    EXPECT_EQ(names[1].name, "Acg.bmp");
    EXPECT_EQ(names[26].name, "Ad.bmp");
    EXPECT_EQ(names[27].name, "Adb.bmp");
    EXPECT_EQ(names[52].name, "Ah.bmp");
    EXPECT_EQ(names.back().name, "Ks.bmp");
    // The alternative picture is a picture of its own, not a second copy.
    EXPECT_FALSE(SamePicture(library[0].picture, library[1].picture));
}

// The column at CardStripWidth and the row at CardStripHeight must be white in full for every
// picture, which places the strip in the top-left corner.
TEST(CardLibrary, EveryPictureIsFourteenByFortyOneWithItsLastColumnAndRowWhite) {
    for (const CardImage& entry : LoadCardLibrary(DeckFolder(), kPartyPoker)) {
        ASSERT_EQ(entry.picture.width, CardPictureWidth);
        ASSERT_EQ(entry.picture.height, CardPictureHeight);
        for (int y = 0; y < CardPictureHeight; ++y)
            ASSERT_EQ(entry.picture.At(CardStripWidth, y), kHalftoneWhite);
        for (int x = 0; x < CardPictureWidth; ++x)
            ASSERT_EQ(entry.picture.At(x, CardStripHeight), kHalftoneWhite);
    }
}

TEST(CardLibrary, TheStripIsTakenFromPixelOneOneOfTheFile) {
    // Column 0 and row 0 of the file (the card's border) are not used.
    const std::string folder = CopyOfPartyDeck();
    const std::string ac = ImageFolder(folder, kPartyPoker) + "Ac.bmp";
    platform::RgbImage card = deck::ReadBitmap(ac);
    // Paint the whole of file row 0 and column 0, so any read of the border would change the
    // picture.
    for (int x = 0; x < card.width; ++x) card.At(x, 0) = 0xFF00FF;
    for (int y = 0; y < card.height; ++y) card.At(0, y) = 0xFF00FF;
    // The pixel at file (1, 1) is the strip's corner.
    card.At(1, 1) = 0x0000FF;
    deck::WriteBitmap(card, ac);

    const CardImageList library = LoadCardLibrary(folder, kPartyPoker);
    // File pixel (1, 1) lands at picture (0, 0): picture coordinates are file coordinates minus
    // one.
    EXPECT_EQ(library[0].picture.At(0, 0), HalftoneIndex(0x0000FF));
    const CardImageList original = LoadCardLibrary(DeckFolder(), kPartyPoker);
    // Exactly one differing pixel shows that the painted border was not read and that nothing else
    // moved.
    int differing = 0;
    for (int y = 0; y < CardPictureHeight; ++y)
        for (int x = 0; x < CardPictureWidth; ++x)
            differing += library[0].picture.At(x, y) != original[0].picture.At(x, y);
    EXPECT_EQ(differing, 1);
}

TEST(CardLibrary, FolderWithAndWithoutTrailingSlashLoadsTheSameLibrary) {
    const CardImageList with = LoadCardLibrary(DeckFolder() + "/", kPartyPoker);
    const CardImageList without = LoadCardLibrary(DeckFolder(), kPartyPoker);
    ASSERT_EQ(with.size(), without.size());
    for (std::size_t i = 0; i < with.size(); ++i)
        EXPECT_TRUE(SamePicture(with[i].picture, without[i].picture)) << i;
}

// Only the other client kind's images are copied, so this folder has no images for kPartyPoker.
TEST(CardLibrary, ClientKindTwoReadsTheEmpireFolder) {
    const std::string folder = ScratchFolder();
    fs::create_directories(folder + "/EmpirePoker");
    fs::copy(DeckFolder() + "/EmpirePoker/Images", folder + "/EmpirePoker/Images");

    EXPECT_EQ(LoadCardLibrary(folder, kEmpirePoker).size(), 78u);
    // The failed load must name that kind's Ac.bmp, the first file in load order.
    const std::string error = LoadError(folder, kPartyPoker);
    EXPECT_NE(error.find(ImageFolder(folder, kPartyPoker) + "Ac.bmp"), std::string::npos) << error;
}

TEST(CardLibrary, StandardFilesAloneFailAtTheFirstAlternativeFile) {
    const std::string folder = CopyOfPartyDeck();
    // Alternative names carry one more letter, so "Acg.bmp" has seven characters against
    // "Ac.bmp"'s six; this removes every alternative file.
    for (const CardFile& file : CardFileNames())
        if (file.name.size() > 6) fs::remove(ImageFolder(folder, kPartyPoker) + file.name);

    // Ac.bmp still loads, so the first missing file is Acg.bmp, second in load order, and the
    // message names that file alone.
    EXPECT_EQ(LoadError(folder, kPartyPoker),
              ImageFolder(folder, kPartyPoker) + "Acg.bmp: file not found");
}

TEST(CardLibrary, ErrorNamesTheFileAndWhatIsWrongWithIt) {
    struct Case {
        const char* file;
        const char* content; // nullptr: a 10 x 10 bitmap instead
        const char* expectedReason;
    };
    // A text file, a header cut off after the size field, and a well-formed bitmap that is too
    // small.
    const Case cases[] = {
        {"7h.bmp", "this is not a bitmap", "not a valid Windows bitmap"},
        {"Kdb.bmp", "BM\x36\x00\x00\x00", "not a valid Windows bitmap"},
        {"9s.bmp", nullptr, "the bitmap is 10 x 10 pixels, smaller than the 14 x 41 a card needs"},
    };
    for (const Case& c : cases) {
        const std::string folder = CopyOfPartyDeck();
        const std::string path = ImageFolder(folder, kPartyPoker) + c.file;
        if (c.content) {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        } else {
            deck::WriteBitmap(platform::RgbImage(10, 10, 0xFFFFFF), path);
        }
        const std::string error = LoadError(folder, kPartyPoker);
        // rfind with a start of 0 can only match at position 0, so this checks that the message
        // begins with the path and ": ".
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expectedReason), std::string::npos) << error;
    }
}

// The load's error as an ordinary user meets it: as root, the load runs in a
// child that gives up root's rights first, since no permission stops root.
std::string LoadErrorAsUser(const std::string& folder) {
#ifdef _WIN32
    return LoadError(folder, kPartyPoker);
#else
    // A user who is not root already meets permissions, so the load runs in this process.
    if (::geteuid() != 0) return LoadError(folder, kPartyPoker);
    // The scratch folder is root's own; the user must reach the deck below it.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    // The pipe carries the child's message back, since after fork the child's memory is its own.
    int fds[2];
    if (::pipe(fds) != 0) return "(no pipe)";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // The group goes first because once setuid gives up root, the process can no longer change
        // its group; a failed switch exits with 3, so the parent reports a failed load instead of
        // a message got with root's rights.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        const std::string error = LoadError(folder, kPartyPoker);
        // _exit skips the exit handlers and stream flushes the forked copy inherited; status 0
        // only when the whole message went into the pipe.
        const ssize_t written = ::write(fds[1], error.data(), error.size());
        ::_exit(written == static_cast<ssize_t>(error.size()) ? 0 : 4);
    }
    ::close(fds[1]);
    std::string error;
    char buffer[512];
    // read returns 0 only once every write end is closed, which is why the parent closes its own
    // write end first; a message longer than the buffer arrives in several pieces.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) error.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A signal or any nonzero exit code means the child's text cannot be trusted as the load's
    // error.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "(the user's load failed)";
    return error;
#endif
}

// Writes a 32-bit little-endian value at offset `at` of the file.
void Patch32(const fs::path& file, std::streamoff at, std::uint32_t value) {
    // Opening for input and output keeps the existing bytes; output alone would truncate the file.
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(at);
    // Least significant byte first, as little-endian requires.
    const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8),
                           static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
    f.write(bytes, 4);
}

// Each way a card file can fail names its own cause from the system's error
// or the file's content, in the message's frame: "<file>: <cause>".
TEST(CardLibrary, AFailedLoadNamesTheRealCause) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> spoil;
        std::string cause;
    };
    // Patch32's offsets follow the Windows bitmap layout: 10 holds the pixel data offset and 22
    // the height, so a height of 80 claims more rows than the file holds.
    const Case cases[] = {
        {"missing", [](const fs::path& f) { fs::remove(f); }, "file not found"},
        {"a folder in its place",
         [](const fs::path& f) {
             // Removing the file first lets a folder of the same name take its place.
             fs::remove(f);
             fs::create_directory(f);
         },
         "cannot be read (Is a directory)"},
#ifndef _WIN32
        // Windows has no read permission to take away, no FIFO in a folder
        // and no links for a user to make.
        {"no read permission", [](const fs::path& f) { fs::permissions(f, fs::perms::none); },
         "cannot be read (Permission denied)"},
        {"folder that cannot be read",
         [](const fs::path& f) { fs::permissions(f.parent_path(), fs::perms::none); },
         "cannot be read (Permission denied)"},
        {"a FIFO in its place",
         [](const fs::path& f) {
             // Opening a FIFO for reading would wait for a writer; the expected cause shows it is
             // refused as not a regular file.
             fs::remove(f);
             ::mkfifo(f.c_str(), 0644);
         },
         "cannot be read (not a regular file)"},
        {"a link to itself",
         [](const fs::path& f) {
             fs::remove(f);
             // A link whose target is its own name resolves to itself, so opening it fails with
             // too many levels of links.
             fs::create_symlink(f.filename(), f);
         },
         "cannot be read (Too many levels of symbolic links)"},
#endif
        {"cut in half", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); },
         "not a valid Windows bitmap (pixel data cut short"},
        {"pixel data offset past the end",
         [](const fs::path& f) {
             // Points the pixel data 100 bytes past the end of the file.
             Patch32(f, 10, static_cast<std::uint32_t>(fs::file_size(f) + 100));
         },
         "not a valid Windows bitmap (pixel data offset"},
        {"more rows than the file holds", [](const fs::path& f) { Patch32(f, 22, 80); },
         "not a valid Windows bitmap (pixel data cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case, since only permissions are put back after a case.
        const std::string folder = CopyOfPartyDeck();
        // The name as the library spells it.
        const std::string name = ImageFolder(folder, kPartyPoker) + "Ac.bmp";
        const fs::path file = name;
        c.spoil(file);
        // Runs as an ordinary user so the permission cases fail as they would for a player.
        const std::string error = LoadErrorAsUser(folder);
        // The cause is compared as a prefix, so a cause such as "(pixel data cut short" need not
        // give the rest of the detail.
        EXPECT_EQ(error.rfind(name + ": " + c.cause, 0), 0u) << error;
        // Put things back so the scratch folder can be removed.
        fs::permissions(file.parent_path(), fs::perms::owner_all);
    }
}

// The picture as a 1-bit bitmap file with a black and white palette: dark
// pixels black, light ones white.
void WriteMonoBitmap(const platform::RgbImage& image, const std::string& path) {
    // Rows of one bit per pixel are padded to a multiple of four bytes; a width of 40 gives (40 +
    // 31) / 32 × 4 = 8 bytes.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) + 31) / 32 * 4;
    // 14 bytes of file header, 40 of info header and 8 for the two 4-byte palette entries.
    const std::uint32_t offset = 14 + 40 + 8, size = offset + rowBytes * image.height;
    std::string file;
    // Writes the low byte first, as the format is little-endian.
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) file += static_cast<char>(v >> (8 * i));
    };
    const auto width = static_cast<std::uint32_t>(image.width);
    const auto height = static_cast<std::uint32_t>(image.height);
    file += "BM";
    // File size, reserved, pixel data offset, info header size, width and height; a positive
    // height means rows are stored bottom-up.
    for (std::uint32_t v : {size, 0u, offset, 40u, width, height}) put(v, 4);
    put(1, 2); // planes
    put(1, 2); // bits per pixel
    // No compression, the pixel data size, the two resolution fields, two palette colours used and
    // none marked important.
    for (std::uint32_t v : {0u, rowBytes * height, 2835u, 2835u, 2u, 0u}) put(v, 4);
    // Index 0 is black and index 1 white, so a set bit means a white pixel.
    put(0x000000, 4); // palette: black, white
    put(0xFFFFFF, 4);
    // Bottom row first, to match the positive height.
    for (int y = image.height - 1; y >= 0; --y) {
        std::string row(rowBytes, '\0');
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t rgb = image.At(x, y);
            // A pixel is light when its three channels sum to at least 384, an average of 128; its
            // bit is set from the high end, so x = 9 sets 0x40 in byte 1.
            if ((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF) >= 3 * 128)
                row[x / 8] = static_cast<char>(row[x / 8] | 0x80 >> (x % 8));
        }
        file += row;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
}

TEST(CardLibrary, ReadsBitmapsOfOtherDepthsToTheSamePicture) {
    // The ace of clubs' strip is black on white, so a 1-bit file holds it exactly.
    const std::string folder = CopyOfPartyDeck();
    const std::string ac = ImageFolder(folder, kPartyPoker) + "Ac.bmp";
    WriteMonoBitmap(deck::ReadBitmap(ac), ac);
    // The headers and palette plus 8 bytes per row show that a card row fits in 8 bytes at one bit
    // per pixel.
    ASSERT_EQ(fs::file_size(ac), 14u + 40 + 8 + 8 * deck::kCardHeight);

    EXPECT_TRUE(SamePicture(LoadCardLibrary(folder, kPartyPoker)[0].picture,
                            LoadCardLibrary(DeckFolder(), kPartyPoker)[0].picture));
}

TEST(CardLibrary, FileNamesDifferingInCaseAreFound) {
    // Under Wine a client's files keep whatever case they were installed with.
    const std::string folder = ScratchFolder();
    // The folders and one file name differ from the expected spelling only in letter case.
    fs::create_directories(folder + "/partypoker");
    fs::copy(DeckFolder() + "/PartyPoker/Images", folder + "/partypoker/IMAGES");
    fs::rename(folder + "/partypoker/IMAGES/Ks.bmp", folder + "/partypoker/IMAGES/KS.BMP");

    const CardImageList library = LoadCardLibrary(folder, kPartyPoker);
    EXPECT_EQ(library.size(), 78u);
}

// The message is compared byte for byte: a fixed apology, two spaces, then the error text inside
// "[Error: ...]".
TEST(CardLibrary, FailureMessageNamesTheSupportAddressAndTheError) {
    EXPECT_EQ(LibraryErrorMessage("/x/Ac.bmp: file not found"),
              "Sorry, but an error occured. Please email following to support@quorvel.example  "
              "[Error: /x/Ac.bmp: file not found]");
}

// The cases show the folder keeping everything up to and including the last separator, empty when
// there is none, and the kind following the folder's name regardless of letter case, with
// kPartyPoker when there is no folder.
TEST(CardLibrary, ClientFolderAndKindComeFromTheExecutablePath) {
    struct Case {
        std::string exePath;
        std::string folder;
        int kind;
    };
    const Case cases[] = {
        {"/opt/PartyPoker/PartyGaming.exe", "/opt/PartyPoker/", kPartyPoker},
        {"/home/u/.wine/drive_c/Programs/EmpirePoker/Empire.exe",
         "/home/u/.wine/drive_c/Programs/EmpirePoker/", kEmpirePoker},
        {"/games/eMpIrE/poker", "/games/eMpIrE/", kEmpirePoker},
        {"poker.exe", "", kPartyPoker},
        {"", "", kPartyPoker},
#ifdef _WIN32
        {"C:\\Poker\\PartyPoker\\PartyGaming.exe", "C:\\Poker\\PartyPoker\\", kPartyPoker},
        {"Z:\\games\\EmpirePoker/Empire.exe", "Z:\\games\\EmpirePoker/", kEmpirePoker},
        {"C:party.exe", "C:", kPartyPoker},
#endif
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClientFolderOf(c.exePath), c.folder) << c.exePath;
        EXPECT_EQ(ClientKindOf(c.exePath), c.kind) << c.exePath;
    }
}

// The deck tool takes one folder; an option it does not know is not a folder.
TEST(DeckTool, HelpAndBadArgumentsMakeNoFolder) {
    // The tool runs with this empty folder as its working directory, so a folder made from any
    // argument would show up here.
    const std::string folder = ScratchFolder();
    struct Case {
        const char* args;
        int status;
        const char* output;
    };
    const Case cases[] = {
        {"--help", 0, "Usage: quorvel-deck FOLDER"}, {"-h", 0, "Usage: quorvel-deck FOLDER"},
        {"--frobnicate", 2, "unknown option"},       {"", 2, "no folder given"},
        {"one two", 2, "give one folder"},
    };
    for (const Case& c : cases) {
#ifdef _WIN32
        // cd /d also changes drive, and make_preferred gives the backslashes the Windows shell
        // expects.
        const std::string command = "cd /d \"" + folder + "\" && \"" +
                                    fs::absolute(QUORVEL_DECK_EXE).make_preferred().string() +
                                    "\" " + c.args + " 2>&1";
        FILE* pipe = ::_popen(command.c_str(), "r");
#else
        // Quoting keeps paths with spaces whole, and 2>&1 captures error output along with normal
        // output.
        const std::string command =
            "cd '" + folder + "' && '" + QUORVEL_DECK_EXE + "' " + c.args + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
#endif
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
#ifdef _WIN32
        const int status = ::_pclose(pipe);
#else
        // pclose returns a wait status, from which WEXITSTATUS takes the exit code.
        const int status = WEXITSTATUS(::pclose(pipe));
#endif
        EXPECT_EQ(status, c.status) << c.args;
        EXPECT_NE(output.find(c.output), std::string::npos) << c.args << ": " << output;
        // Even the failing cases must leave the folder empty.
        EXPECT_TRUE(fs::is_empty(folder)) << c.args << " made a folder";
    }
}

TEST(Deck, DifferentCardsLieFarApartAndTheFaceIsWhiteAtTheProbe) {
    const CardImageList library = LoadCardLibrary(DeckFolder(), kPartyPoker);
    // A picture that is white all over, standing in for a blank capture.
    const HalftonePicture blank(CardPictureWidth, CardPictureHeight, kHalftoneWhite);
    for (std::size_t i = 0; i < library.size(); ++i) {
        // A blank or unreadable capture must never pass for a card.
        EXPECT_GT(ImageDistance(library[i].picture, blank, kNoMatch), 20000) << i;
        // Column 0 at the profile's probe row must be white in every picture.
        EXPECT_EQ(library[i].picture.At(0, P.ProbeRow), kHalftoneWhite) << i;
        for (std::size_t j = i + 1; j < library.size(); ++j) {
            // A card's standard and alternative pictures share suit and rank and may lie close, so
            // such pairs are skipped.
            if (library[i].suit == library[j].suit && library[i].rank == library[j].rank) continue;
            EXPECT_GT(ImageDistance(library[i].picture, library[j].picture, kNoMatch), 8000)
                << CardFileNames()[i].name << " " << CardFileNames()[j].name;
        }
    }
}

// The files are what recognition reads, so they must hold exactly what was drawn.
TEST(Deck, EveryFileDecodesToTheDrawnPixels) {
    // Reads the other client kind's folder; both kinds are written by the same deck tool.
    const std::string images = ImageFolder(DeckFolder(), kEmpirePoker);
    for (const CardFile& file : CardFileNames()) {
        // The extra letter marks an alternative picture, as in the library tests.
        const bool alternative = file.name.size() > 6;
        const platform::RgbImage drawn = deck::DrawCard(file.suit, file.rank, alternative);
        const platform::RgbImage read = deck::ReadBitmap(images + file.name);
        ASSERT_EQ(read.width, drawn.width) << file.name;
        ASSERT_EQ(read.height, drawn.height) << file.name;
        EXPECT_EQ(read.pixels, drawn.pixels) << file.name;
    }
    // The back is checked the same way as the faces.
    EXPECT_EQ(deck::ReadBitmap(images + "back.bmp").pixels, deck::DrawCardBack().pixels);
}

TEST(Deck, BitmapFileHoldsTheRowsBottomUpPaddedToFourBytes) {
    platform::RgbImage image(3, 2);
    image.pixels = {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112};
    using Bytes = std::vector<std::uint8_t>;
    // A 3 × 2 image small enough to write its whole file out by hand.
    const Bytes file = deck::EncodeBitmap(image);
    const Bytes header = {
        'B', 'M', 78, 0, 0,  0, 0, 0, 0, 0, 54, 0, 0, 0,        // file size, pixels' offset
        40,  0,   0,  0, 3,  0, 0, 0, 2, 0, 0,  0, 1, 0, 24, 0, // size, width, height, 24 bits
        0,   0,   0,  0, 24, 0, 0, 0};                          // uncompressed, pixel bytes
    // The bottom image row comes first, each pixel stored blue, green, red, and its 9 bytes padded
    // with three zeros to 12.
    const Bytes pixels = {0xC, 0xB, 0xA, 0xF, 0xE, 0xD, 0x12, 0x11, 0x10, 0, 0, 0, // bottom row
                          3,   2,   1,   6,   5,   4,   9,    8,    7,    0, 0, 0};
    // A 54-byte header plus two rows of 12 bytes.
    ASSERT_EQ(file.size(), 54 + pixels.size());
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 38), header);
    // Bytes 38 to 45 hold the resolution, anyone's choice.
    EXPECT_EQ(Bytes(file.begin() + 46, file.begin() + 54), Bytes(8, 0)) << "no palette";
    EXPECT_EQ(Bytes(file.begin() + 54, file.end()), pixels);
}

TEST(Deck, BitmapsOfEveryRowPaddingDecodeBackExactly) {
    // A fixed seed gives the same pixels on every run.
    std::mt19937 random(11);
    // Widths 1 to 8 give each of the four possible padding amounts twice.
    for (int width = 1; width <= 8; ++width) {
        for (int height : {1, 2, 5}) {
            platform::RgbImage image(width, height);
            for (auto& pixel : image.pixels)
                pixel = static_cast<std::uint32_t>(random() & 0xFFFFFF);
            const std::vector<std::uint8_t> file = deck::EncodeBitmap(image);
            // Rounds each row's bytes up to a multiple of four: width 5 gives 15 bytes, padded to
            // 16.
            EXPECT_EQ(file.size(), 54u + (3u * width + 3) / 4 * 4 * height) << width;
            const platform::RgbImage decoded = DecodeBitmap(file);
            ASSERT_EQ(decoded.width, width);
            ASSERT_EQ(decoded.height, height);
            EXPECT_EQ(decoded.pixels, image.pixels) << width << " x " << height;
        }
    }
}

TEST(Deck, WriteDeckNamesTheFolderOrFileItCannotWrite) {
    struct Case {
        const char* name;
        std::function<void(const std::string& folder)> block;
        int kind;         // whose images folder fails
        std::string file; // the file in it, or empty for the folder itself
    };
    const Case cases[] = {
        {"a file in place of the client folder",
         [](const std::string& f) { std::ofstream(f) << "x"; }, kPartyPoker, ""},
        {"a file in place of the second client's folder",
         [](const std::string& f) {
             fs::create_directory(f);
             std::ofstream(f + "/EmpirePoker") << "x";
         },
         kEmpirePoker, ""},
        {"a folder in place of a card file",
         [](const std::string& f) { fs::create_directories(f + "/PartyPoker/Images/9h.bmp"); },
         kPartyPoker, "9h.bmp"},
        {"a folder in place of the back",
         [](const std::string& f) { fs::create_directories(f + "/EmpirePoker/Images/back.bmp"); },
         kEmpirePoker, "back.bmp"},
    };
    for (const Case& c : cases) {
        // A path that does not exist yet, so the case's block decides what stands there.
        const std::string folder = ScratchFolder() + "/client";
        c.block(folder);
        try {
            deck::WriteDeck(folder);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::runtime_error& e) {
            // A folder that cannot be made gives "cannot create" and the images folder; a file
            // gives "cannot write" and its full path; in the second case the images folder is
            // named even though the file blocks its parent.
            EXPECT_EQ(std::string(e.what()), (c.file.empty() ? "cannot create " : "cannot write ") +
                                                 ImageFolder(folder, c.kind) + c.file)
                << c.name;
        }
    }
}

// The large pip is the picture a player sees: its ink must lie in its box and
// cover the shape's area.
TEST(Deck, ThePipFillsItsShapeInsideItsBox) {
    constexpr double kPi = 3.14159265358979;
    // 26 × 30 = 780 pixels.
    constexpr double kBox = 26 * 30; // pixels, at (19, 22)
    struct Case {
        int suit;
        int left, top, right, bottom; // the ink's extent, give or take a pixel
        double area;                  // in pixels; 0 when there is no closed form
    };
    // The first area is 3π·0.04 ≈ 0.377 plus 0.23 × 0.55 ≈ 0.127 of the box, about 392.7 pixels;
    // the rhombus is half of 0.8 × 1.0, or 312 pixels.
    const Case cases[] = {
        // Three circles, their radius a fifth of the box, and a trapezoid stem.
        {0, 19, 22, 44, 51, (3 * kPi * 0.2 * 0.2 + (0.10 + 0.36) / 2 * 0.55) * kBox},
        {1, 21, 22, 42, 51, 0.8 * 1.0 / 2 * kBox}, // a rhombus
        {2, 19, 24, 44, 51, 0},
        {3, 19, 22, 44, 51, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suit);
        const platform::RgbImage card = deck::DrawCard(c.suit, 1, false);
        // Suits 0 and 3 are drawn in black, 1 and 2 in red.
        const std::uint32_t ink = c.suit == 0 || c.suit == 3 ? 0x000000 : 0xCC0000;
        double area = 0;
        // The extents start inverted so the first ink pixel sets all four.
        int left = deck::kCardWidth, right = -1, top = deck::kCardHeight, bottom = -1;
        // Skips the one-pixel border and the strip plus a gap, so only the large pip is measured.
        for (int y = 1; y < deck::kCardHeight - 1; ++y) {
            for (int x = CardStripWidth + 2; x < deck::kCardWidth - 1; ++x) {
                const std::uint32_t rgb = card.At(x, y);
                if (rgb == 0xFFFFFF) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                // Blue moves from white towards the ink by the pixel's cover.
                const double cover = (0xFF - static_cast<int>(rgb & 0xFF)) /
                                     static_cast<double>(0xFF - (ink & 0xFF));
                // Both inks have zero blue, so cover is (255 − blue) / 255; a value above 1 would
                // mean a pixel darker than the ink.
                ASSERT_LE(cover, 1.0) << x << "," << y;
                // Partly covered edge pixels add their fraction, so the sum estimates the shape's
                // area.
                area += cover;
            }
        }
        EXPECT_NEAR(left, c.left, 1);
        EXPECT_NEAR(top, c.top, 1);
        EXPECT_NEAR(right, c.right, 1);
        EXPECT_NEAR(bottom, c.bottom, 1);
        // An area of 0 means the case has no closed form, so only the extents are checked.
        if (c.area > 0) {
            EXPECT_NEAR(area, c.area, 1.0);
        }
    }
}

// The deck's rasteriser, on squares whose edges fall on quarter pixels: each
// pixel takes its share of samples, and overlaps follow the nonzero rule.
TEST(DeckRaster, FillsByTheNonzeroRuleWithEachPixelsShareOfSamples) {
    struct Square {
        int left, top, right, bottom; // in quarter pixels
        bool clockwise = true;
    };
    struct Case {
        const char* name;
        std::vector<Square> squares;
        std::vector<std::string> expected; // '#' ink, '.' white, '+' three quarters white
    };
    // In the first case x runs from 1.25 to 3.75 pixels and y from 1 to 2, so pixel 2 of row 1 is
    // fully inked and pixels 1 and 3 three quarters, each becoming 0x404040.
    const Case cases[] = {
        {"quarter-pixel edges", {{5, 4, 15, 8}}, {"......", ".+#+..", "......", "......"}},
        {"overlap wound alike",
         {{0, 0, 16, 8}, {8, 4, 24, 12}},
         {"####..", "######", "..####", "......"}},
        {"a hole wound the other way",
         {{0, 0, 24, 16}, {8, 4, 16, 12, false}},
         {"######", "##..##", "##..##", "######"}},
        {"an inner square wound alike",
         {{0, 0, 24, 16}, {8, 4, 16, 12}},
         {"######", "######", "######", "######"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        deck::Path path;
        // Converts quarter pixels to path units: quarter pixel 8 is pixel 2.
        auto at = [](int x, int y) {
            return deck::Point{x * deck::kUnitsPerPixel / 4, y * deck::kUnitsPerPixel / 4};
        };
        for (const Square& q : c.squares) {
            path.MoveTo(at(q.left, q.top));
            // Top, right, bottom, left is clockwise with y pointing down; the other branch visits
            // the corners in reverse, so its winding number has the opposite sign.
            if (q.clockwise) {
                path.LineTo(at(q.right, q.top));
                path.LineTo(at(q.right, q.bottom));
                path.LineTo(at(q.left, q.bottom));
            } else {
                path.LineTo(at(q.left, q.bottom));
                path.LineTo(at(q.right, q.bottom));
                path.LineTo(at(q.right, q.top));
            }
            path.Close();
        }
        // A 6 × 4 white canvas, 24 by 16 quarter pixels.
        platform::RgbImage image(6, 4, 0xFFFFFF);
        deck::FillPath(image, path, 0x000000);
        for (int y = 0; y < image.height; ++y) {
            std::string row;
            for (int x = 0; x < image.width; ++x) {
                const std::uint32_t rgb = image.At(x, y);
                // Any other value shows as '?' and fails the row.
                row += rgb == 0xFFFFFF ? '.' : rgb == 0 ? '#' : rgb == 0x404040 ? '+' : '?';
            }
            EXPECT_EQ(row, c.expected[y]) << "row " << y;
        }
    }
}

} // namespace
} // namespace quorvel
