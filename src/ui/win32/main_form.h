// The calculator's main window: a fixed 680 x 116 strip with the made hand, a
// status line, the results grid and the equity figure with its count of
// opponents. It holds the hand-tracking loop, drives it with its two timers
// and shows its core's texts.
#pragma once

#include "windows_api.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop.h"
#include "label.h"
#include "platform/desktop.h"
#include "results_grid.h"
#include "tracker/hand_tracker.h"
#include "tracker/trace.h"

namespace quorvel {

class TMainForm : private TrackerFrontEnd {
  public:
    static constexpr const wchar_t* kClassName = L"QuorvelMainForm";
    static constexpr int kClientWidth = 680;
    static constexpr int kClientHeight = 116;
    static constexpr const wchar_t* kHelpFileName = L"QVL-EMPIRE.html";
    static constexpr UINT_PTR kConnectTimerId = 1;
    static constexpr UINT_PTR kCardsTimerId = 2;
    // The opponents' edit box and its up-down control.
    static constexpr int kOpponentsEditId = 101;
    static constexpr int kOpponentsUpDownId = 102;
    // The equity figure counts one opponent unless the command line says otherwise.
    static constexpr int kDefaultOpponents = 1;
    // The window's style: a fixed single border, the system menu and a minimise
    // button, no maximise button.
    static constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

    // Creates the window, its controls and the start-up state, and starts the
    // connect timer. The desktop holds the table windows; without one the
    // session's own is used. A visible window is centred on the screen and shown.
    // The figure counts opponents (1..kMaxOpponents; the default otherwise).
    explicit TMainForm(platform::Desktop* desktop = nullptr, bool visible = true,
                       int opponents = kDefaultOpponents);
    ~TMainForm() override;
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    HWND Handle() const { return hwnd_; }

    // The hand-tracking loop and the window's state it keeps.
    HandTracker& Tracker() { return *tracker_; }
    MainCore& Core() { return tracker_->Core; }
    const MainCore& Core() const { return tracker_->Core; }

    // The timers' ticks: the connect attempt every 3000 ms, always on; one
    // tracking pass every 1000 ms while a table is attached.
    void tmrConnectTimer();
    void CardsTimerTimer();
    bool ConnectTimerOn() const { return connectTimerOn_; }
    bool CardsTimerOn() const { return cardsTimerOn_; }

    // Shows an error that ended a pass; a message box unless a test replaces it.
    std::function<void(const std::string& text)> ShowPassError;
    // Shows the card library's failure before the program ends.
    std::function<void(const std::string& text)> ShowLibraryError;
    // The error message box, modal; it does not cover an attached table.
    void ShowMessageBox(const std::string& text);
    // True once the card library failed and the window closed for good: the
    // program ends with status 1 when the last box is closed.
    bool LibraryFailed() const { return libraryFailed_; }

    // Pushes the core's visible texts to the controls; with tracing on, writes
    // a "view: " line when they changed.
    void SyncView();
    // The caption as the title bar shows it.
    std::wstring Caption() const;

    // Grid events.
    void sgDrawCell(HDC dc, int ACol, int ARow, const RECT& Rect);
    void sgClick();
    // "Help" link: the help page at its MAIN anchor.
    void Label4Click();
    // "About" link and the hidden About button: the About dialog, modally.
    void Label2Click();
    void btnAboutClick();
    // The opponents' count changed (arrow clicks, arrow keys, a new position):
    // the core counts that many from now on.
    void udOpponentsChange();

    // The help page beside the executable; set at start-up.
    std::wstring HelpFile;

    std::unique_ptr<TLabel> lblHand;
    std::unique_ptr<TLabel> lblInfo;
    std::unique_ptr<TResultsGrid> sg;
    std::unique_ptr<TLabel> Label4; // "Help"
    std::unique_ptr<TLabel> Label2; // "About"
    std::unique_ptr<TLabel> lblEquity;
    // The opponents' count: a read-only edit box and the up-down beside it.
    HWND OpponentsEdit() const { return edOpponents_; }
    HWND OpponentsUpDown() const { return udOpponents_; }

    // The window that message boxes belong to: the About dialog while it is up.
    HWND MessageOwner() const;

    // Closing the window ends the thread's message loop: set for the program's
    // window, left off by tests.
    bool QuitOnClose = false;

  private:
    // What the tracking loop asks of the window.
    void ShowTexts() override { SyncView(); }
    void ShowError(const std::string& text) override;
    void ShowLibraryFailure(const std::string& text) override;
    void SetCardsTimer(bool on) override;
    void Pause(int milliseconds) override;
    platform::WindowId MainWindow() override;
    void MoveMainWindow(int left, int top) override;
    std::vector<OpenBox> OpenBoxes() override;
    void MoveBox(platform::WindowId box, int left, int top) override;

    template <typename T> friend LRESULT CALLBACK ObjectWindowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls();
    void Layout();
    void ShowAboutBox();
    // Sees the message box being activated, before it shows.
    static LRESULT CALLBACK MessageBoxHook(int code, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
    HWND edOpponents_ = nullptr;
    HWND udOpponents_ = nullptr;
    std::unique_ptr<platform::Desktop> ownedDesktop_;
    std::unique_ptr<HandTracker> tracker_;
    int dpi_ = kDesignDpi;
    UniqueFont labelFont_, gridFont_, linkFont_;
    bool connectTimerOn_ = false;
    bool cardsTimerOn_ = false;

    // QUORVEL_TRACE as read when the window was made.
    bool trace_ = false;
    ViewTracer viewTracer_;
    bool libraryFailed_ = false;
    // The message box while it is open.
    HWND messageBox_ = nullptr;
};

// The application's main window, made at start-up.
extern TMainForm* MainForm;

} // namespace quorvel
