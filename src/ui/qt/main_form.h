// The calculator's main window: a fixed 680 x 116 strip with the made hand, a
// status line and the results grid. It holds the hand-tracking loop, drives
// it with its two timers and shows its core's texts.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/desktop.h"
#include "tracker/hand_tracker.h"
#include "tracker/trace.h"

class QLabel;
class QSpinBox;
class QTimer;

namespace quorvel {

class TLinkLabel;
class TResultsGrid;

class TMainForm : public QWidget, private TrackerFrontEnd {
  public:
    static constexpr int kClientWidth = 680;
    static constexpr int kClientHeight = 116;
    static constexpr const char* kHelpFileName = "QVL-EMPIRE.html";

    // Creates the controls and the start-up state. The desktop holds the table
    // windows; without one the session's own is used (with no display at all,
    // one where no table is ever found).
    explicit TMainForm(platform::Desktop* desktop = nullptr, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The hand-tracking loop and the window's state it keeps.
    HandTracker& Tracker() { return *tracker_; }
    MainCore& Core() { return tracker_->Core; }
    const MainCore& Core() const { return tracker_->Core; }

    // The timers: the connect attempt every 3000 ms, always on; one tracking
    // pass every 1000 ms while a table is attached.
    QTimer* tmrConnect = nullptr;
    QTimer* CardsTimer = nullptr;
    void tmrConnectTimer();
    void CardsTimerTimer();

    // Shows an error that ended a pass; a message box unless a test replaces it.
    std::function<void(const QString& text)> ShowPassError;
    // The error message box, modal; it does not cover an attached table.
    void ShowMessageBox(const QString& text);
    // Shows the card library's failure before the program ends.
    std::function<void(const QString& text)> ShowLibraryError;
    // True once the card library failed and the window closed for good: the
    // program ends with status 1 when the last box is closed.
    bool LibraryFailed() const { return libraryFailed_; }

    // Pushes the core's visible texts to the controls; with tracing on, writes
    // a "view: " line when they changed.
    void SyncView();

    // Grid events.
    void sgDrawCell(QPainter& painter, int ACol, int ARow, const QRect& Rect);
    void sgClick();
    // "Help" link: the help page at its MAIN anchor.
    void Label4Click();
    // "About" link and the hidden About button: the About dialog, modally.
    void Label2Click();
    void btnAboutClick();

    // The opponents the equity figure counts, 1..9: the control and the core follow.
    void SetOpponents(int n);
    // The control's value changed: the core counts n opponents from now on.
    void seOpponentsChange(int n);

    // The help page; set at start-up from FindHelpFile.
    QString HelpFile;
    // The help page beside the program when it is there, else the one in the
    // installed data folder when that is there, else (none found) the path
    // beside the program.
    static QString FindHelpFile(const QString& programDir, const QString& dataDir);

    QLabel* lblHand = nullptr;
    QLabel* lblInfo = nullptr;
    TResultsGrid* sg = nullptr;
    TLinkLabel* Label4 = nullptr; // "Help"
    TLinkLabel* Label2 = nullptr; // "About"
    // Right of "About": the equity figure and the number of opponents it counts.
    QLabel* lblEquity = nullptr;
    QSpinBox* seOpponents = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;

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

    void ShowAboutBox();

    std::unique_ptr<platform::Desktop> ownedDesktop_;
    std::unique_ptr<HandTracker> tracker_;

    // QUORVEL_TRACE as read when the window was made.
    bool trace_ = false;
    ViewTracer viewTracer_;
    bool centred_ = false;
    bool libraryFailed_ = false;
    // The message box while it is open.
    QWidget* messageBox_ = nullptr;
};

// The application's main window, made at start-up.
extern TMainForm* MainForm;

} // namespace quorvel
