/*
 * Runs the hand-tracking loop for any front end. The constructor routes the reader's log, pause
 * and repaint hooks and the finder's memo hook into the core and the front end, and FormCreate
 * then makes each core operation show its texts. A connect attempt finds a table, records its
 * owner process and client kind, loads the card library and starts the cards timer; each cards
 * tick then reads the table under the core's busy flag and applies the reading. ArrangeWindows,
 * WatchTableForBoxes and KeepBoxesClear share tableSeen_ and feed PlaceBoxes, and ended_, set when
 * the library fails, turns later connect attempts and passes into no-ops.
 */
#include "hand_tracker.h"

#include <exception>
#include <optional>

#include "box_placement.h"
#include "table/card_library.h"
#include "trace.h"

namespace quorvel {

// Members are built in declaration order (Core, Reader, Finder), so Finder receives a Reader that
// is already constructed.
HandTracker::HandTracker(platform::Desktop& desktop, TrackerFrontEnd& frontEnd)
    : Reader(desktop), Finder(desktop, Reader), desktop_(desktop), frontEnd_(frontEnd) {
    // Without tracing the core keeps whatever sinks it had, and this class writes nothing to
    // standard error.
    if (TraceRequested()) {
        Core.LogSink = [](std::string_view line) { TraceLine("log: ", line); };
        Core.MemoSink = [](std::string_view line) { TraceLine("memo: ", line); };
    }
    Reader.Log = [this](std::string_view line) { Core.Log(line); };
    Reader.Pause = [this](int ms) { frontEnd_.Pause(ms); };
    // The index the reader passes is ignored: every repaint request shows all of the core's texts.
    Reader.Repaint = [this](std::size_t) { frontEnd_.ShowTexts(); };
    Finder.Memo = [this](std::string line) { Core.AddMemo(std::move(line)); };
}

void HandTracker::FormCreate() {
    Core.FormCreate();
    // Nothing is on screen before this: from here on each operation shows what
    // it wrote.
    Core.ViewSink = [this] { frontEnd_.ShowTexts(); };
    // ViewSink is set only after Core.FormCreate, so the start-up state is shown once here instead
    // of after each start-up step.
    frontEnd_.ShowTexts();
}

void HandTracker::tmrConnectTimer() {
    btnConnectClick();
}

void HandTracker::btnConnectClick() {
    // Once attached, each connect tick returns here at once, so the connect timer can keep running
    // without attaching twice.
    if (ended_ || Core.Connected) return;
    const std::optional<std::string> title = Finder.FindTable();
    if (!title) {
        // A failed scan may still have written memo lines, so they are shown before returning.
        frontEnd_.ShowTexts();
        return;
    }
    Core.AddMemo("Connected to Table. GUT!");
    Core.AddMemo("s= " + *title);
    Core.AddMemo("TN: " + Core.TableLabel);
    Core.Connected = true;
    // Clearing the last seen placement means the next ArrangeWindows records the table afresh for
    // WatchTableForBoxes to compare against.
    tableSeen_.reset();
    Reader.TableOwner = desktop_.WindowProcessId(Reader.TableWindow);
    const std::string exePath = Finder.FindWindowExePath(Reader.TableWindow);
    const std::string clientFolder = ClientFolderOf(exePath);
    // The client is told by its executable's path, unless only the other
    // client's pictures lie beside it.
    Reader.ClientKind = ClientKindWithImages(exePath);
    Core.AddMemo(clientFolder);
    // Reports only a disagreement: when the path names one client but only the other client's
    // images folder exists, the memo says which folder is read instead.
    if (const int named = ClientKindOf(exePath); named != Reader.ClientKind)
        Core.AddMemo("no " + ImagesSubfolder(named) + " beside the client, read as " +
                     std::string(ProfileOfKind(Reader.ClientKind)->Name) + " from " +
                     ImagesSubfolder(Reader.ClientKind));
    try {
        Reader.LoadLibrary(clientFolder);
    } catch (const CardLibraryError& e) {
        // A table closed while its pictures were read, its folder going with
        // it, is a lost table rather than a broken client.
        if (!Reader.TableStillThere() || !HasImageFolder(clientFolder, Reader.ClientKind)) {
            Core.AddMemo(std::string("Table gone while its cards were loaded: ") + e.what());
            Core.TableLost();
            frontEnd_.ShowTexts();
            return;
        }
        // Nothing runs once the message is up: the program is ending.
        ended_ = true;
        frontEnd_.ShowTexts();
        frontEnd_.SetCardsTimer(false);
        frontEnd_.ShowLibraryFailure(LibraryErrorMessage(e.what()));
        return;
    }
    frontEnd_.SetCardsTimer(true);
    // With no placement for the table, ArrangeWindows returns an empty arrangement and no box is
    // placed.
    const auto [table, main] = ArrangeWindows();
    if (table) PlaceBoxes(*table, main);
    frontEnd_.ShowTexts();
}

void HandTracker::CardsTimerTimer() {
    // Even while an error box holds a pass: that box must not cover the
    // table the user moved either.
    WatchTableForBoxes();
    // A tick that arrives while an earlier pass is still running, for example one held open by an
    // error box, is skipped here.
    if (ended_ || Core.TickBusy) return;
    Core.TickBusy = true;
    try {
        const TableReading reading = Reader.ReadTable();
        Core.ApplyReading(reading);
        // Only the cards timer stops on a lost table; the reading itself has already been applied
        // to the core above.
        if (reading.lost) frontEnd_.SetCardsTimer(false);
        // A good pass forgets the last error, so the same error coming back after it is shown
        // again.
        lastPassError_.clear();
    } catch (const std::exception& e) {
        // The busy flag stays set while the error is shown, so ticks that
        // arrive meanwhile return at once; an error that comes back pass after
        // pass is shown once.
        Core.Log(std::string("pass failed: ") + e.what());
        // Compared by text: the same message on consecutive failing passes opens one box, and a
        // different message opens a new one.
        if (lastPassError_ != e.what()) {
            lastPassError_ = e.what();
            frontEnd_.ShowError(lastPassError_);
        }
    }
    Core.TickBusy = false;
}

HandTracker::Arrangement HandTracker::ArrangeWindows() {
    const auto table = desktop_.GetWindowPlacement(Reader.TableWindow);
    if (!table) return {};
    // For an 800 x 600 table the table goes to {4, 0, 804, 600} and the front end's window starts
    // at top 601, one pixel below it.
    const int w = table->Width(), h = table->Height();
    Arrangement to;
    to.table = platform::WindowRect{4, 0, w + 4, h};
    desktop_.SetWindowPlacement(Reader.TableWindow, *to.table);
    const platform::WindowId self = frontEnd_.MainWindow();
    const auto mine =
        self == platform::kNoWindow ? std::nullopt : desktop_.GetWindowPlacement(self);
    if (mine) to.main = platform::WindowRect{4, h + 1, 4 + mine->Width(), h + 1 + mine->Height()};
    // Falls back to the front end's own move when the window has no placement or the desktop
    // refuses to place it.
    if (!mine || !desktop_.SetWindowPlacement(self, *to.main)) frontEnd_.MoveMainWindow(4, h + 1);
    // Records the requested rectangle rather than re-reading the placement afterwards, since a
    // move may land later.
    tableSeen_ = to.table;
    return to;
}

void HandTracker::WatchTableForBoxes() {
    // Reads the table's placement only while attached and while a box is open, so an idle tick
    // costs one OpenBoxes call.
    if (!Core.Connected || frontEnd_.OpenBoxes().empty()) return;
    const auto now = desktop_.GetWindowPlacement(Reader.TableWindow);
    if (!now || now == tableSeen_) return;
    tableSeen_ = now;
    KeepBoxesClear();
}

void HandTracker::KeepBoxesClear() {
    if (!Core.Connected) return;
    const auto table = desktop_.GetWindowPlacement(Reader.TableWindow);
    if (!table) return;
    const platform::WindowId self = frontEnd_.MainWindow();
    // The main window's current placement is passed, so a box is also kept off where that window
    // now lies.
    PlaceBoxes(*table,
               self == platform::kNoWindow ? std::nullopt : desktop_.GetWindowPlacement(self));
}

void HandTracker::PlaceBoxes(const platform::WindowRect& table,
                             const std::optional<platform::WindowRect>& main) {
    const std::vector<OpenBox> boxes = frontEnd_.OpenBoxes();
    if (boxes.empty()) return;
    const auto screen = desktop_.WorkArea();
    const auto outer = desktop_.GetWindowPlacement(Reader.TableWindow);
    const auto client = desktop_.ClientArea(Reader.TableWindow);
    // Without the work area, the table's frame or its client area there is nothing to measure
    // against, and the boxes stay where they are.
    if (!screen || !outer || !client) return;

    BoxSurroundings around;
    around.screen = *screen;
    around.table = table;
    around.mainWindow = main;
    // The card places are read in the client area, which may lie inside a frame.
    const int left = table.left + (client->left - outer->left);
    const int top = table.top + (client->top - outer->top);
    const ClientProfile& p = Reader.Profile();
    const auto place = [&](int x, int y) {
        around.cardPlaces.push_back(
            {left + x, top + y, left + x + p.StripWidth, top + y + p.StripHeight});
    };
    // The profile's seat and board arrays are read from index 1, giving two strips per seat for
    // ten seats plus five board cards, 25 rectangles in all.
    for (int seat = 1; seat <= 10; ++seat) {
        place(p.SeatLeft[seat], p.SeatTop[seat]);
        place(p.SeatLeft[seat] + p.SecondCardOffset, p.SeatTop[seat] + p.SecondCardDrop);
    }
    for (int card = 1; card <= 5; ++card) place(p.BoardCardLeft[card], p.BoardCardTop);

    for (const OpenBox& box : boxes) {
        const auto to = PlaceBoxClear(box.rect, around);
        // A box for which PlaceBoxClear gives no position is left where it is.
        if (!to) continue;
        Core.Log("box moved off the table to " + std::to_string(to->left) + ", " +
                 std::to_string(to->top));
        frontEnd_.MoveBox(box.window, to->left, to->top);
    }
}

void HandTracker::Button10Click() {
    // A failed pocket read is handled like a lost table: the connection drops and the cards timer
    // stops.
    if (!Reader.getPockets()) {
        Core.TableLost();
        frontEnd_.SetCardsTimer(false);
    }
    // While detached, the seat is reset to -1 so no stale seat stays shown.
    if (!Core.Connected) Reader.PocketSeat = -1;
    frontEnd_.ShowTexts();
}

void HandTracker::btnRecogPocketsClick() {
    // The reader only recognises; the core applies the result and shows it through its view sink.
    Core.ApplyPockets(Reader.btnRecogPocketsClick());
}

void HandTracker::btnRecogCardsClick() {
    Core.ApplyBoard(Reader.btnRecogCardsClick());
}

} // namespace quorvel
