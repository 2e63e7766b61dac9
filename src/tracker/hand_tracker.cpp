#include "hand_tracker.h"

#include <exception>
#include <optional>

#include "table/card_library.h"
#include "trace.h"

namespace quorvel {

HandTracker::HandTracker(platform::Desktop& desktop, TrackerFrontEnd& frontEnd)
    : Reader(desktop), Finder(desktop, Reader), desktop_(desktop), frontEnd_(frontEnd) {
    if (TraceRequested()) {
        Core.LogSink = [](std::string_view line) { TraceLine("log: ", line); };
        Core.MemoSink = [](std::string_view line) { TraceLine("memo: ", line); };
    }
    Reader.Log = [this](std::string_view line) { Core.Log(line); };
    Reader.Pause = [this](int ms) { frontEnd_.Pause(ms); };
    Reader.Repaint = [this](std::size_t) { frontEnd_.ShowTexts(); };
    Finder.Memo = [this](std::string line) { Core.AddMemo(std::move(line)); };
}

void HandTracker::FormCreate() {
    Core.FormCreate();
    // Nothing is on screen before this: from here on each operation shows what
    // it wrote.
    Core.ViewSink = [this] { frontEnd_.ShowTexts(); };
    frontEnd_.ShowTexts();
}

void HandTracker::tmrConnectTimer() {
    btnConnectClick();
}

void HandTracker::btnConnectClick() {
    if (ended_ || Core.Connected) return;
    const std::optional<std::string> title = Finder.FindTable();
    if (!title) {
        frontEnd_.ShowTexts();
        return;
    }
    Core.AddMemo("Connected to Table. GUT!");
    Core.AddMemo("s= " + *title);
    Core.AddMemo("TN: " + Core.TableLabel);
    Core.Connected = true;
    Reader.TableOwner = desktop_.WindowProcessId(Reader.TableWindow);
    const std::string exePath = Finder.FindWindowExePath(Reader.TableWindow);
    const std::string clientFolder = ClientFolderOf(exePath);
    // The client is told by its executable's path alone.
    Reader.ClientKind = ClientKindOf(exePath);
    Core.AddMemo(clientFolder);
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
    ArrangeWindows();
    frontEnd_.ShowTexts();
}

void HandTracker::CardsTimerTimer() {
    if (ended_ || Core.TickBusy) return;
    Core.TickBusy = true;
    try {
        const TableReading reading = Reader.ReadTable();
        Core.ApplyReading(reading);
        if (reading.lost) frontEnd_.SetCardsTimer(false);
        lastPassError_.clear();
    } catch (const std::exception& e) {
        // The busy flag stays set while the error is shown, so ticks that
        // arrive meanwhile return at once; an error that comes back pass after
        // pass is shown once.
        Core.Log(std::string("pass failed: ") + e.what());
        if (lastPassError_ != e.what()) {
            lastPassError_ = e.what();
            frontEnd_.ShowError(lastPassError_);
        }
    }
    Core.TickBusy = false;
}

void HandTracker::ArrangeWindows() {
    const auto table = desktop_.GetWindowPlacement(Reader.TableWindow);
    if (!table) return;
    const int w = table->Width(), h = table->Height();
    desktop_.SetWindowPlacement(Reader.TableWindow, {4, 0, w + 4, h});
    const platform::WindowId self = frontEnd_.MainWindow();
    const auto mine =
        self == platform::kNoWindow ? std::nullopt : desktop_.GetWindowPlacement(self);
    if (!mine ||
        !desktop_.SetWindowPlacement(self, {4, h + 1, 4 + mine->Width(), h + 1 + mine->Height()}))
        frontEnd_.MoveMainWindow(4, h + 1);
}

void HandTracker::Button10Click() {
    if (!Reader.getPockets()) {
        Core.TableLost();
        frontEnd_.SetCardsTimer(false);
    }
    if (!Core.Connected) Reader.PocketSeat = -1;
    frontEnd_.ShowTexts();
}

void HandTracker::btnRecogPocketsClick() {
    Core.ApplyPockets(Reader.btnRecogPocketsClick());
}

void HandTracker::btnRecogCardsClick() {
    Core.ApplyBoard(Reader.btnRecogCardsClick());
}

} // namespace quorvel
