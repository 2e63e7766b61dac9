#include <gtest/gtest.h>

#include <QImage>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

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

bool SamePicture(const HalftonePicture& a, const HalftonePicture& b) {
    return a.width == b.width && a.height == b.height && a.bits == b.bits;
}

// A client folder holding a copy of the deck's PartyPoker images, to be spoilt.
std::string CopyOfPartyDeck() {
    std::string folder = ScratchFolder();
    fs::create_directories(folder + "/PartyPoker");
    fs::copy(DeckFolder() + "/PartyPoker/Images", folder + "/PartyPoker/Images");
    return folder;
}

std::string LoadError(const std::string& folder, int kind) {
    try {
        LoadCardLibrary(folder, kind);
    } catch (const CardLibraryError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(CardLibrary, ImageFolderIsTheSameWithAndWithoutTheTrailingSlash) {
    struct Case {
        std::string clientFolder;
        int kind;
        std::string expected;
    };
    const Case cases[] = {
        {"/opt/poker/", kPartyPoker, "/opt/poker/PartyPoker/Images/"},
        {"/opt/poker", kPartyPoker, "/opt/poker/PartyPoker/Images/"},
        {"/opt/poker/", kEmpirePoker, "/opt/poker/EmpirePoker/Images/"},
        {"/opt/poker", kEmpirePoker, "/opt/poker/EmpirePoker/Images/"},
        {"", kPartyPoker, "/PartyPoker/Images/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageFolder(c.clientFolder, c.kind), c.expected) << c.clientFolder;
}

TEST(CardLibrary, LoadsTheSeventyEightEntriesInClubsDiamondsHeartsSpadesOrder) {
    const CardImageList library = LoadCardLibrary(DeckFolder(), kPartyPoker);
    ASSERT_EQ(library.size(), 78u);

    // Clubs and diamonds come in pairs, standard then alternative colour.
    std::size_t i = 0;
    for (int suit = 0; suit < 4; ++suit)
        for (Rank rank = 1; rank <= 13; ++rank)
            for (int copy = 0; copy < (suit < 2 ? 2 : 1); ++copy, ++i) {
                ASSERT_LT(i, library.size());
                EXPECT_EQ(library[i].suit, suit) << "entry " << i;
                EXPECT_EQ(library[i].rank, rank) << "entry " << i;
            }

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
    const std::string ac = folder + "/PartyPoker/Images/Ac.bmp";
    QImage card(QString::fromStdString(ac));
    ASSERT_FALSE(card.isNull());
    card = card.convertToFormat(QImage::Format_RGB32);
    for (int x = 0; x < card.width(); ++x) card.setPixel(x, 0, qRgb(255, 0, 255));
    for (int y = 0; y < card.height(); ++y) card.setPixel(0, y, qRgb(255, 0, 255));
    // The pixel at file (1, 1) is the strip's corner.
    card.setPixel(1, 1, qRgb(0, 0, 255));
    ASSERT_TRUE(
        card.convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(ac), "BMP"));

    const CardImageList library = LoadCardLibrary(folder, kPartyPoker);
    EXPECT_EQ(library[0].picture.At(0, 0), HalftoneIndex(0x0000FF));
    const CardImageList original = LoadCardLibrary(DeckFolder(), kPartyPoker);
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

TEST(CardLibrary, ClientKindTwoReadsTheEmpireFolder) {
    const std::string folder = ScratchFolder();
    fs::create_directories(folder + "/EmpirePoker");
    fs::copy(DeckFolder() + "/EmpirePoker/Images", folder + "/EmpirePoker/Images");

    EXPECT_EQ(LoadCardLibrary(folder, kEmpirePoker).size(), 78u);
    const std::string error = LoadError(folder, kPartyPoker);
    EXPECT_NE(error.find(folder + "/PartyPoker/Images/Ac.bmp"), std::string::npos) << error;
}

TEST(CardLibrary, StandardFilesAloneFailAtTheFirstAlternativeFile) {
    const std::string folder = CopyOfPartyDeck();
    for (const CardFile& file : CardFileNames())
        if (file.name.size() > 6) fs::remove(folder + "/PartyPoker/Images/" + file.name);

    EXPECT_EQ(LoadError(folder, kPartyPoker),
              folder + "/PartyPoker/Images/Acg.bmp: file not found");
}

TEST(CardLibrary, ErrorNamesTheFileAndWhatIsWrongWithIt) {
    struct Case {
        const char* file;
        const char* content; // nullptr: a 10 x 10 bitmap instead
        const char* expectedReason;
    };
    const Case cases[] = {
        {"7h.bmp", "this is not a bitmap", "not a valid Windows bitmap"},
        {"Kdb.bmp", "BM\x36\x00\x00\x00", "not a valid Windows bitmap"},
        {"9s.bmp", nullptr, "the bitmap is 10 x 10 pixels, smaller than the 14 x 41 a card needs"},
    };
    for (const Case& c : cases) {
        const std::string folder = CopyOfPartyDeck();
        const std::string path = folder + "/PartyPoker/Images/" + c.file;
        if (c.content) {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        } else {
            QImage small(10, 10, QImage::Format_RGB888);
            small.fill(Qt::white);
            ASSERT_TRUE(small.save(QString::fromStdString(path), "BMP"));
        }
        const std::string error = LoadError(folder, kPartyPoker);
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expectedReason), std::string::npos) << error;
    }
}

// The load's error as an ordinary user meets it: as root, the load runs in a
// child that gives up root's rights first, since no permission stops root.
std::string LoadErrorAsUser(const std::string& folder) {
    if (::geteuid() != 0) return LoadError(folder, kPartyPoker);
    // The scratch folder is root's own; the user must reach the deck below it.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    int fds[2];
    if (::pipe(fds) != 0) return "(no pipe)";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        const std::string error = LoadError(folder, kPartyPoker);
        const ssize_t written = ::write(fds[1], error.data(), error.size());
        ::_exit(written == static_cast<ssize_t>(error.size()) ? 0 : 4);
    }
    ::close(fds[1]);
    std::string error;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) error.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "(the user's load failed)";
    return error;
}

// Writes a 32-bit little-endian value at offset `at` of the file.
void Patch32(const fs::path& file, std::streamoff at, std::uint32_t value) {
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(at);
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
    const Case cases[] = {
        {"missing", [](const fs::path& f) { fs::remove(f); }, "file not found"},
        {"no read permission", [](const fs::path& f) { fs::permissions(f, fs::perms::none); },
         "cannot be read (Permission denied)"},
        {"folder that cannot be read",
         [](const fs::path& f) { fs::permissions(f.parent_path(), fs::perms::none); },
         "cannot be read (Permission denied)"},
        {"a folder in its place",
         [](const fs::path& f) {
             fs::remove(f);
             fs::create_directory(f);
         },
         "cannot be read (Is a directory)"},
        {"a FIFO in its place",
         [](const fs::path& f) {
             fs::remove(f);
             ::mkfifo(f.c_str(), 0644);
         },
         "cannot be read (not a regular file)"},
        {"a link to itself",
         [](const fs::path& f) {
             fs::remove(f);
             fs::create_symlink(f.filename(), f);
         },
         "cannot be read (Too many levels of symbolic links)"},
        {"cut in half", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); },
         "not a valid Windows bitmap (pixel data cut short"},
        {"pixel data offset past the end",
         [](const fs::path& f) {
             Patch32(f, 10, static_cast<std::uint32_t>(fs::file_size(f) + 100));
         },
         "not a valid Windows bitmap (pixel data offset"},
        {"more rows than the file holds", [](const fs::path& f) { Patch32(f, 22, 80); },
         "not a valid Windows bitmap (pixel data cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = CopyOfPartyDeck();
        const fs::path file = fs::path(folder) / "PartyPoker/Images/Ac.bmp";
        c.spoil(file);
        const std::string error = LoadErrorAsUser(folder);
        EXPECT_EQ(error.rfind(file.string() + ": " + c.cause, 0), 0u) << error;
        // Put things back so the scratch folder can be removed.
        fs::permissions(file.parent_path(), fs::perms::owner_all);
    }
}

TEST(CardLibrary, ReadsBitmapsOfOtherDepthsToTheSamePicture) {
    // The ace of clubs' strip is black on white, so a 1-bit file holds it exactly.
    const std::string folder = CopyOfPartyDeck();
    const std::string ac = folder + "/PartyPoker/Images/Ac.bmp";
    QImage card(QString::fromStdString(ac));
    QImage mono = card.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    ASSERT_TRUE(mono.save(QString::fromStdString(ac), "BMP"));
    ASSERT_EQ(QImage(QString::fromStdString(ac)).depth(), 1);

    EXPECT_TRUE(SamePicture(LoadCardLibrary(folder, kPartyPoker)[0].picture,
                            LoadCardLibrary(DeckFolder(), kPartyPoker)[0].picture));
}

TEST(CardLibrary, FileNamesDifferingInCaseAreFound) {
    // Under Wine a client's files keep whatever case they were installed with.
    const std::string folder = ScratchFolder();
    fs::create_directories(folder + "/partypoker");
    fs::copy(DeckFolder() + "/PartyPoker/Images", folder + "/partypoker/IMAGES");
    fs::rename(folder + "/partypoker/IMAGES/Ks.bmp", folder + "/partypoker/IMAGES/KS.BMP");

    const CardImageList library = LoadCardLibrary(folder, kPartyPoker);
    EXPECT_EQ(library.size(), 78u);
}

TEST(CardLibrary, FailureMessageNamesTheSupportAddressAndTheError) {
    EXPECT_EQ(LibraryErrorMessage("/x/Ac.bmp: file not found"),
              "Sorry, but an error occured. Please email following to support@quorvel.example  "
              "[Error: /x/Ac.bmp: file not found]");
}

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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClientFolderOf(c.exePath), c.folder) << c.exePath;
        EXPECT_EQ(ClientKindOf(c.exePath), c.kind) << c.exePath;
    }
}

// The deck tool takes one folder; an option it does not know is not a folder.
TEST(DeckTool, HelpAndBadArgumentsMakeNoFolder) {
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
        const std::string command =
            "cd '" + folder + "' && '" + QUORVEL_DECK_EXE + "' " + c.args + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        const int status = ::pclose(pipe);
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args;
        EXPECT_NE(output.find(c.output), std::string::npos) << c.args << ": " << output;
        EXPECT_TRUE(fs::is_empty(folder)) << c.args << " made a folder";
    }
}

TEST(Deck, DifferentCardsLieFarApartAndTheFaceIsWhiteAtTheProbe) {
    const CardImageList library = LoadCardLibrary(DeckFolder(), kPartyPoker);
    const HalftonePicture blank(CardPictureWidth, CardPictureHeight, kHalftoneWhite);
    for (std::size_t i = 0; i < library.size(); ++i) {
        // A blank or unreadable capture must never pass for a card.
        EXPECT_GT(ImageDistance(library[i].picture, blank, kNoMatch), 20000) << i;
        EXPECT_EQ(library[i].picture.At(0, P.ProbeRow), kHalftoneWhite) << i;
        for (std::size_t j = i + 1; j < library.size(); ++j) {
            if (library[i].suit == library[j].suit && library[i].rank == library[j].rank) continue;
            EXPECT_GT(ImageDistance(library[i].picture, library[j].picture, kNoMatch), 8000)
                << CardFileNames()[i].name << " " << CardFileNames()[j].name;
        }
    }
}

} // namespace
} // namespace quorvel
