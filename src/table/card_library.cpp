#include "card_library.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/file_paths.h"

namespace quorvel {

namespace {

std::string Describe(const QImageReader& reader) {
    switch (reader.error()) {
    case QImageReader::DeviceError:
        return "cannot be read (" + reader.errorString().toStdString() + ")";
    default:
        return "not a valid Windows bitmap (" + reader.errorString().toStdString() + ")";
    }
}

} // namespace

std::string ImagesSubfolder(int clientKind) {
    const ClientProfile* profile = ProfileOfKind(clientKind);
    return profile ? std::string(profile->ImagesSubfolder) : std::string();
}

std::string ImageFolder(const std::string& clientFolder, int clientKind) {
    if (!clientFolder.empty() && clientFolder.back() == '/')
        return clientFolder + ImagesSubfolder(clientKind) + "/";
    return clientFolder + "/" + ImagesSubfolder(clientKind) + "/";
}

std::vector<CardFile> CardFileNames() {
    std::vector<CardFile> files;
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
    HalftonePicture picture(width + 1, height + 1, kHalftoneWhite);
    for (int y = 0; y < height; ++y) {
        const int sy = top + y;
        if (sy < 0 || sy >= source.height) continue;
        for (int x = 0; x < width; ++x) {
            const int sx = left + x;
            if (sx < 0 || sx >= source.width) continue;
            picture.At(x, y) = HalftoneIndex(source.At(sx, sy));
        }
    }
    return picture;
}

CardImageList LoadCardLibrary(const std::string& clientFolder, int clientKind) {
    const std::string folder = ImageFolder(clientFolder, clientKind);
    const ClientProfile* profile = ProfileOfKind(clientKind);
    const int stripWidth = profile ? profile->StripWidth : CardStripWidth;
    const int stripHeight = profile ? profile->StripHeight : CardStripHeight;
    CardImageList library;
    library.reserve(CardLibrarySize);
    QImage scratch;
    for (const CardFile& file : CardFileNames()) {
        const std::string expected = folder + file.name;
        // Under Wine the client's files may differ from these names in case.
        const std::string path = platform::ResolvePathNoCase(expected);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            throw CardLibraryError(expected + ": file not found");
        QImageReader reader(QString::fromStdString(path));
        reader.setFormat("bmp");
        reader.setAutoDetectImageFormat(false);
        if (!reader.read(&scratch)) throw CardLibraryError(expected + ": " + Describe(reader));
        // The strip is taken from pixel (1, 1) of the file's picture.
        if (scratch.width() < stripWidth + 1 || scratch.height() < stripHeight + 1)
            throw CardLibraryError(expected + ": the bitmap is " + std::to_string(scratch.width()) +
                                   " x " + std::to_string(scratch.height()) +
                                   " pixels, smaller than the " + std::to_string(stripWidth + 1) +
                                   " x " + std::to_string(stripHeight + 1) + " a card needs");
        platform::RgbImage block(stripWidth, stripHeight);
        for (int y = 0; y < stripHeight; ++y)
            for (int x = 0; x < stripWidth; ++x)
                block.At(x, y) = scratch.pixel(x + 1, y + 1) & 0x00FFFFFF;
        CardImage entry;
        entry.suit = file.suit;
        entry.rank = file.rank;
        entry.picture = CardStripPicture(block, 0, 0, stripWidth, stripHeight);
        library.push_back(std::move(entry));
    }
    return library;
}

std::string LibraryErrorMessage(const std::string& error) {
    return std::string("Sorry, but an error occured. Please email following to ") + kSupportEmail +
           "  [Error: " + error + "]";
}

std::string ClientFolderOf(const std::string& exePath) {
    const std::size_t slash = exePath.find_last_of('/');
    return slash == std::string::npos ? std::string() : exePath.substr(0, slash + 1);
}

int ClientKindOf(const std::string& exePath) {
    std::string upper = exePath;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper.find("EMPIRE") != std::string::npos ? kEmpirePoker : kPartyPoker;
}

} // namespace quorvel
