// Card recognition: one pass of the cards timer against an in-memory table,
// the strip comparison alone, and the captures of one pass from a real X
// window (skipped without a display).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "deck.h"
#include "fake_desktop.h"
#include "main_core.h"
#include "platform/x11_desktop.h"
#include "table/recognizer.h"

// Last: Xlib's macros (Status, None, Bool) must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace quorvel;

// Where our deck's tables put the cards.
constexpr const ClientProfile& P = kPartyPokerProfile;

// The deck is drawn once into a scratch folder, removed at exit.
struct Deck {
    std::string folder;
    CardImageList library;
    Deck() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        deck::WriteDeck(folder);
        library = LoadCardLibrary(folder, kPartyPoker);
    }
    ~Deck() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    platform::RgbImage Card(std::size_t entry) const {
        return deck::ReadBitmap(ImageFolder(folder, kPartyPoker) + CardFileNames()[entry].name);
    }
    // Pockets Ah Kd at seat 5, a river of five spades.
    platform::RgbImage Table() const {
        platform::RgbImage table = deck::EmptyTable();
        deck::PlaceCard(table, Card(52), P.SeatLeft[5], P.SeatTop[5]);
        deck::PlaceCard(table, Card(50), P.SeatLeft[5] + P.SecondCardOffset,
                        P.SeatTop[5] + P.SecondCardDrop);
        for (int k = 1; k <= 5; ++k)
            deck::PlaceCard(table, Card(66 + 2 * k), P.BoardCardLeft[k], P.BoardCardTop);
        return table;
    }
};

const Deck& TheDeck() {
    static const Deck deck;
    return deck;
}

// One tick's recognition: 10 probes, 7 captures and 7 x 78 comparisons.
void RunPass(TableReader& reader, MainCore& core) {
    core.Stage = kStageFlop; // leaves out the preflop lookup, which is not recognition
    reader.getPockets();
    core.ApplyPockets(reader.btnRecogPocketsClick());
    for (int k = 1; k <= 5; ++k) reader.getCardPic(k);
    core.ApplyBoard(reader.btnRecogCardsClick());
}

void BM_RecognitionPassFakeDesktop(benchmark::State& state) {
    platform::FakeDesktop desktop;
    platform::FakeWindow window;
    window.pixels = TheDeck().Table();
    MainCore core;
    core.Connected = true;
    TableReader reader(desktop);
    reader.TableWindow = desktop.AddWindow(window);
    reader.CardLibrary = TheDeck().library;
    reader.Pause = [](int) {}; // the 5 ms pauses are not work
    for (auto _ : state) {
        RunPass(reader, core);
        benchmark::DoNotOptimize(core.TableCards);
    }
    if (core.Stage != kStageRiver || reader.PocketSeat != 5)
        state.SkipWithError("the table was not read");
}
BENCHMARK(BM_RecognitionPassFakeDesktop)->Unit(benchmark::kMicrosecond);

void BM_FindBestMatch(benchmark::State& state) {
    const CardImageList& library = TheDeck().library;
    // The last entry: every earlier one is compared first.
    const HalftonePicture capture = library.back().picture;
    Rank rank = 0;
    Suit suit = 0;
    for (auto _ : state) {
        int best = kNoMatch;
        for (const CardImage& entry : library) {
            int d = ImageDistance(entry.picture, capture, kEarlyStopLimit);
            if (d < best) {
                best = d;
                rank = entry.rank;
                suit = entry.suit;
            }
        }
        benchmark::DoNotOptimize(best);
    }
    benchmark::DoNotOptimize(rank);
    benchmark::DoNotOptimize(suit);
}
BENCHMARK(BM_FindBestMatch)->Unit(benchmark::kMicrosecond);

void BM_ImageDistanceFullStrip(benchmark::State& state) {
    const CardImageList& library = TheDeck().library;
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageDistance(library[0].picture, library[77].picture, kNoMatch));
}
BENCHMARK(BM_ImageDistanceFullStrip);

// A table window of another client on the X server.
class XTable {
  public:
    explicit XTable(const platform::RgbImage& picture) {
        display_ = XOpenDisplay(nullptr);
        if (!display_) return;
        const int screen = DefaultScreen(display_);
        const unsigned w = static_cast<unsigned>(picture.width);
        const unsigned h = static_cast<unsigned>(picture.height);
        const int depth = DefaultDepth(display_, screen);
        XSetWindowAttributes attributes{};
        attributes.backing_store = Always; // readable even if something covers it
        window_ =
            XCreateWindow(display_, RootWindow(display_, screen), 0, 0, w, h, 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWBackingStore, &attributes);
        char* data = static_cast<char*>(std::malloc(std::size_t(w) * h * 4));
        XImage* image = XCreateImage(display_, DefaultVisual(display_, screen),
                                     static_cast<unsigned>(depth), ZPixmap, 0, data, w, h, 32, 0);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) XPutPixel(image, x, y, picture.At(x, y));
        Pixmap pixmap = XCreatePixmap(display_, window_, w, h, static_cast<unsigned>(depth));
        GC gc = XCreateGC(display_, pixmap, 0, nullptr);
        XPutImage(display_, pixmap, gc, image, 0, 0, 0, 0, w, h);
        XFreeGC(display_, gc);
        XDestroyImage(image);
        XSetWindowBackgroundPixmap(display_, window_, pixmap);
        XFreePixmap(display_, pixmap);
        XSelectInput(display_, window_, StructureNotifyMask);
        XMapWindow(display_, window_);
        XEvent event;
        do XWindowEvent(display_, window_, StructureNotifyMask, &event);
        while (event.type != MapNotify);
        XSync(display_, False);
    }
    ~XTable() {
        if (display_) XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }
    platform::WindowId id() const { return window_; }

  private:
    Display* display_ = nullptr;
    Window window_ = 0;
};

void BM_CapturePassX11(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display (run under xvfb-run)");
        for (auto _ : state) {
        }
        return;
    }
    XTable table(TheDeck().Table());
    auto desktop = platform::X11Desktop::Open();
    if (!table.ok() || !desktop) {
        state.SkipWithError("the X display cannot be opened");
        for (auto _ : state) {
        }
        return;
    }
    MainCore core;
    core.Connected = true;
    TableReader reader(*desktop);
    reader.TableWindow = table.id();
    reader.CardLibrary = TheDeck().library;
    reader.Pause = [](int) {};
    for (auto _ : state) {
        // The X part of a pass: 10 probes and 7 captures.
        reader.getPockets();
        for (int k = 1; k <= 5; ++k) reader.getCardPic(k);
        benchmark::DoNotOptimize(reader.CaptureBuffers);
    }
    RunPass(reader, core);
    if (core.Stage != kStageRiver) state.SkipWithError("the table was not read");
}
BENCHMARK(BM_CapturePassX11)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
