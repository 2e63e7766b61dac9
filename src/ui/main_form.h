// The calculator's main window: a fixed 680 x 116 strip with the made hand, a
// status line and the results grid. It owns the calculation state (MainCore)
// and shows its WindowModel; the hidden controls of the model are plain state.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "main_core.h"
#include "platform/desktop.h"
#include "table/recognizer.h"
#include "table/table_finder.h"

class QLabel;
class QTimer;

namespace quorvel {

class TLinkLabel;
class TResultsGrid;

class TMainForm : public QWidget, public MainCore {
  public:
    static constexpr int kClientWidth = 680;
    static constexpr int kClientHeight = 116;
    static constexpr const char* kHelpFileName = "QVL-EMPIRE.html";

    // Creates the controls and runs FormCreate. The desktop holds the table
    // windows; without one the session's own (X11) is used, and with no display
    // at all no table is ever found.
    explicit TMainForm(platform::Desktop* desktop = nullptr, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Every operation below runs the core's operation of the same name and then
    // shows the model, so each text is on screen right after the operation that
    // wrote it. A tracking pass calls these on the window, never on MainCore.
    void FormCreate();
    void UpdateHandName();
    void Calculate();
    void ShowGameInfo();
    void btnTurnClick();
    void btnRiverClick();
    void CalcRiverFromTurn();
    void UpdateRiverTable();
    void btnChanceSelectorClick();
    void ShowPreflopRank();
    void CalcHandValue(int stage);
    void Button3Click();
    void FinishPass(int previousStage);

    // The timers: the connect attempt every 3000 ms, always on; one tracking
    // pass every 1000 ms while a table is attached.
    QTimer* tmrConnect = nullptr;
    QTimer* CardsTimer = nullptr;
    void tmrConnectTimer();
    void CardsTimerTimer();
    // Looks for a table window and attaches to it; a table whose card bitmaps
    // cannot be loaded ends the program with a message.
    void btnConnectClick();
    // The table to the top-left corner of the screen, this window right below it.
    void ArrangeWindows();
    // Hidden buttons of the card reader.
    void btnRecogPocketsClick();
    void btnRecogCardsClick();
    void Button10Click();
    void Button4Click();
    void Button8Click();
    void btnGetDealerClick();

    // Shows an error that ended a pass; a message box unless a test replaces it.
    std::function<void(const QString& text)> ShowPassError;
    // Shows the card library's failure before the program ends.
    std::function<void(const QString& text)> ShowLibraryError;

    // Pushes the model's visible texts to the controls; with tracing on, writes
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

    platform::Desktop& Desktop() { return *desktop_; }
    // The card reader (table window, card library, capture buffers, seat) and the
    // connect attempt.
    std::unique_ptr<TableReader> Reader;
    std::unique_ptr<TableFinder> Finder;

    // The help page beside the executable; FormCreate sets it.
    QString HelpFile;

    QLabel* lblHand = nullptr;
    QLabel* lblInfo = nullptr;
    TResultsGrid* sg = nullptr;
    TLinkLabel* Label4 = nullptr; // "Help"
    TLinkLabel* Label2 = nullptr; // "About"

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ShowAboutBox();

    std::unique_ptr<platform::Desktop> ownedDesktop_;
    platform::Desktop* desktop_ = nullptr;
    // The text of the last error shown, so that an error that lasts is shown once.
    QString lastPassError_;

    // QUORVEL_TRACE as read when the window was made.
    bool trace_ = false;
    std::string tracedView_;
    bool centred_ = false;
    bool created_ = false;
};

// The application's main window, made at start-up.
extern TMainForm* MainForm;

} // namespace quorvel
