/*
 * Builds the card library from a poker client's own card bitmaps, and works out a client's folder
 * and kind from its executable path. LoadCardLibrary walks the 78 names from CardFileNames under
 * the folder from ImageFolder, matches letter case on disk, checks each file, reads it whole,
 * decodes it with DecodeBitmap and reduces the strip at pixel (1, 1) with CardStripPicture. Every
 * failure becomes a CardLibraryError that names the expected path. ClientKindWithImages combines
 * ClientKindOf, ClientFolderOf and HasImageFolder to pick a kind whose image folder is actually
 * present.
 */
#include "card_library.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "bmp_decoder.h"
#include "platform/file_paths.h"

namespace quorvel {

namespace {

// No card bitmap comes near this; a file that does is not read into memory.
constexpr std::uintmax_t kLargestBitmapFile = std::uintmax_t{160} << 20;

// Throws CardLibraryError naming the file and the system's reason when there
// is no bitmap file to read at path: missing, unreachable, a folder, a FIFO
// (which would block the read), a loop of links.
void CheckCardFile(const std::string& path, const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(platform::PathFromUtf8(path), ec);
    // Tested before ec, so a missing file gets its own message whatever ec holds.
    if (status.type() == fs::file_type::not_found)
        throw CardLibraryError(name + ": file not found");
    if (ec) throw CardLibraryError(name + ": cannot be read (" + ec.message() + ")");
    if (status.type() == fs::file_type::directory)
        throw CardLibraryError(name + ": cannot be read (" +
                               std::make_error_code(std::errc::is_a_directory).message() + ")");
    // Sockets, FIFOs and devices all end here, before any open could block.
    if (status.type() != fs::file_type::regular)
        throw CardLibraryError(name + ": cannot be read (not a regular file)");
}

// The whole file; throws CardLibraryError naming it when it cannot be read.
std::vector<std::uint8_t> ReadFile(const std::string& path, const std::string& name) {
    std::error_code ec;
    const std::filesystem::path file = platform::PathFromUtf8(path);
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) throw CardLibraryError(name + ": cannot be read (" + ec.message() + ")");
    // The size is checked before the buffer is allocated: the limit is 160 << 20 = 167,772,160
    // bytes.
    if (size > kLargestBitmapFile)
        throw CardLibraryError(name + ": not a valid Windows bitmap (a file of " +
                               std::to_string(size) + " bytes)");
    // Cleared so the message does not report an error left by an earlier call.
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) throw CardLibraryError(name + ": cannot be read (" + std::strerror(errno) + ")");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short read, for example a file that shrank after file_size, is an error rather than a
    // partly filled buffer.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size()))
        throw CardLibraryError(name + ": cannot be read (it ended after " +
                               std::to_string(in.gcount()) + " of " + std::to_string(size) +
                               " bytes)");
    return bytes;
}

} // namespace

std::string ImagesSubfolder(int clientKind) {
    const ClientProfile* profile = ProfileOfKind(clientKind);
    return profile ? std::string(profile->ImagesSubfolder) : std::string();
}

std::string ImageFolder(const std::string& clientFolder, int clientKind) {
#ifdef _WIN32
    // The client's path came from Windows: its separators throughout, so that
    // a message names the file as Explorer would.
    constexpr char kSeparator = '\\';
#else
    constexpr char kSeparator = '/';
#endif
    std::string subfolder = ImagesSubfolder(clientKind);
    // Profiles write subfolders with "/", so on Windows "PartyPoker/Images" becomes
    // "PartyPoker\Images".
    std::replace(subfolder.begin(), subfolder.end(), '/', kSeparator);
    std::string folder = clientFolder;
    // "C:\Poker" gains a "\" but "C:\Poker\" does not, giving "C:\Poker\PartyPoker\Images\" either
    // way.
    if (folder.empty() || (folder.back() != '/' && folder.back() != kSeparator))
        folder += kSeparator;
    return folder + subfolder + kSeparator;
}

std::vector<CardFile> CardFileNames() {
    std::vector<CardFile> files;
    // That gives 4 suits x 13 ranks = 52 names, plus 13 "cg" names for suit 0 and 13 "db" names
    // for suit 1, which makes 78 (CardLibrarySize). Each extra name comes straight after the
    // standard name of the same rank.
    for (int s = 0; s < 4; ++s) {
        std::string suit;
        SuitLetter(s, suit);
        for (Rank r = 1; r <= 13; ++r) {
            std::string rank;
            RankText(r, rank);
            files.push_back({rank + suit + ".bmp", SuitFromIndex(s), r});
            if (s == 0) files.push_back({rank + "cg.bmp", SuitFromIndex(s), r});
            if (s == 1) files.push_back({rank + "db.bmp", SuitFromIndex(s), r});
        }
    }
    return files;
}

HalftonePicture CardStripPicture(const platform::RgbImage& source, int left, int top, int width,
                                 int height) {
    // Overlap is clipped per axis. For example, with left 1, width 13 and a source 10 wide, x1 =
    // min(13, 9) = 9, so 9 columns are copied and the rest stay white.
    HalftonePicture picture(width + 1, height + 1, kHalftoneWhite);
    // The part of the strip that lies within the source, row by row.
    const int x0 = std::max(0, -left), x1 = std::min(width, source.width - left);
    const int y0 = std::max(0, -top), y1 = std::min(height, source.height - top);
    // No horizontal overlap leaves the picture all white. No vertical overlap just skips the loop.
    if (x0 >= x1) return picture;
    for (int y = y0; y < y1; ++y)
        HalftoneIndices(source.pixels.data() + std::size_t(top + y) * source.width + left + x0,
                        picture.bits.data() + std::size_t(y) * picture.stride + x0, x1 - x0);
    return picture;
}

bool HasImageFolder(const std::string& clientFolder, int clientKind) {
    std::string folder = ImageFolder(clientFolder, clientKind);
    // ImageFolder always ends in one separator, so this drops either "/" or "\". With ec,
    // is_directory returns false instead of throwing.
    folder.pop_back(); // the trailing "/"
    std::error_code ec;
    return std::filesystem::is_directory(
        platform::PathFromUtf8(platform::ResolvePathNoCase(folder)), ec);
}

CardImageList LoadCardLibrary(const std::string& clientFolder, int clientKind) {
    const std::string folder = ImageFolder(clientFolder, clientKind);
    const ClientProfile* profile = ProfileOfKind(clientKind);
    // For an unknown kind the default strip size applies.
    const int stripWidth = profile ? profile->StripWidth : CardStripWidth;
    const int stripHeight = profile ? profile->StripHeight : CardStripHeight;
    CardImageList library;
    library.reserve(CardLibrarySize);
    for (const CardFile& file : CardFileNames()) {
        const std::string expected = folder + file.name;
        // Under Wine the client's files may differ from these names in case.
        const std::string path = platform::ResolvePathNoCase(expected);
        // Runs before ReadFile, so a folder or FIFO is reported instead of being opened.
        CheckCardFile(path, expected);
        platform::RgbImage picture;
        try {
            picture = DecodeBitmap(ReadFile(path, expected));
        } catch (const BitmapError& e) {
            // The expected path is named, not the case-resolved one, so the message matches the
            // name the client uses.
            throw CardLibraryError(expected + ": " + e.what());
        }
        // The strip is taken from pixel (1, 1) of the file's picture.
        if (picture.width < stripWidth + 1 || picture.height < stripHeight + 1)
            throw CardLibraryError(expected + ": the bitmap is " + std::to_string(picture.width) +
                                   " x " + std::to_string(picture.height) +
                                   " pixels, smaller than the " + std::to_string(stripWidth + 1) +
                                   " x " + std::to_string(stripHeight + 1) + " a card needs");
        CardImage entry;
        entry.suit = file.suit;
        entry.rank = file.rank;
        // The size check above guarantees the whole strip at (1, 1) lies inside the picture.
        entry.picture = CardStripPicture(picture, 1, 1, stripWidth, stripHeight);
        library.push_back(std::move(entry));
    }
    return library;
}

std::string LibraryErrorMessage(const std::string& error) {
    return std::string("Sorry, but an error occured. Please email following to ") + kSupportEmail +
           "  [Error: " + error + "]";
}

std::string ClientFolderOf(const std::string& exePath) {
#ifdef _WIN32
    // "C:\Poker\party.exe", or a drive alone: "C:party.exe".
    const std::size_t slash = exePath.find_last_of("\\/:");
#else
    const std::size_t slash = exePath.find_last_of('/');
#endif
    // "/opt/poker/party.exe" gives "/opt/poker/", and a bare "party.exe" gives "".
    return slash == std::string::npos ? std::string() : exePath.substr(0, slash + 1);
}

int ClientKindOf(const std::string& exePath) {
    std::string upper = exePath;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // "EMPIRE" anywhere in the path counts, in a folder name as well as the file name.
    return upper.find("EMPIRE") != std::string::npos ? kEmpirePoker : kPartyPoker;
}

int ClientKindWithImages(const std::string& exePath) {
    const int named = ClientKindOf(exePath);
    const std::string folder = ClientFolderOf(exePath);
    // The named kind wins when its folder exists. Otherwise the first other profile in
    // kClientProfiles order with a folder is chosen. If none has one, the named kind is returned
    // anyway.
    if (HasImageFolder(folder, named)) return named;
    for (const ClientProfile* profile : kClientProfiles)
        if (profile->Kind != named && HasImageFolder(folder, profile->Kind)) return profile->Kind;
    return named;
}

} // namespace quorvel
