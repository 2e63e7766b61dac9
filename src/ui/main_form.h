// The calculator's main window: a fixed 680 x 116 strip with the made hand, a
// status line and the results grid. It owns the calculation state (MainCore)
// and shows its WindowModel; the hidden controls of the model are plain state.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <string>

#include "main_core.h"

class QLabel;

namespace quorvel {

class TLinkLabel;
class TResultsGrid;

class TMainForm : public QWidget, public MainCore {
  public:
    static constexpr int kClientWidth = 680;
    static constexpr int kClientHeight = 116;
    static constexpr const char* kHelpFileName = "QVL-EMPIRE.html";

    // Creates the controls and runs FormCreate.
    explicit TMainForm(QWidget* parent = nullptr);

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

    // The help page beside the executable; FormCreate sets it.
    QString HelpFile;
    // Preview of the five board captures, never shown.
    QImage imKarte;

    QLabel* lblHand = nullptr;
    QLabel* lblInfo = nullptr;
    TResultsGrid* sg = nullptr;
    TLinkLabel* Label4 = nullptr; // "Help"
    TLinkLabel* Label2 = nullptr; // "About"

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ShowAboutBox();

    // QUORVEL_TRACE as read when the window was made.
    bool trace_ = false;
    std::string tracedView_;
    bool centred_ = false;
    bool created_ = false;
};

// The application's main window, made at start-up.
extern TMainForm* MainForm;

} // namespace quorvel
