// The About dialog: product name, the clients it serves, homepage and support
// links and the disclaimer, in a borderless white 405 x 366 box with a thin frame.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace quorvel {

class TLinkLabel;

// A rectangle outline with a transparent inside.
class TShape : public QWidget {
  public:
    explicit TShape(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class TAboutBoxFrm : public QDialog {
  public:
    static constexpr int kClientWidth = 405;
    static constexpr int kClientHeight = 366;
    static constexpr const char* kHomepage = "https://quorvel.example/";
    static constexpr const char* kSupportMail = "support@quorvel.example";

    explicit TAboutBoxFrm(QWidget* parent = nullptr);

    // Sizes the frame to the dialog, centres it and gives OK the focus; runs at
    // every showing.
    void FormShow();
    // Runs at every showing once the box is centred, before it is on screen:
    // the main window moves it off a table it would cover.
    std::function<void()> OnPlaced;
    // Homepage link: the homepage in the browser.
    void Label9Click();
    // E-mail link: a new message to the support address.
    void Label1Click();

    TShape* shpBorder = nullptr;
    QLabel* lblProduct = nullptr;
    QLabel* lblClients = nullptr;
    TLinkLabel* Label9 = nullptr; // homepage
    TLinkLabel* Label1 = nullptr; // e-mail
    QLabel* lblDisclaimer = nullptr;
    QPushButton* OKButton = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
};

// The About dialog, made at start-up after the main window.
extern TAboutBoxFrm* AboutBoxFrm;

} // namespace quorvel
