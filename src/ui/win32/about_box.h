// The About dialog: product name, the clients it serves, homepage and support
// links and the disclaimer, in a borderless white 405 x 366 box with a thin
// frame. A modal dialog built in code; its controls exist while it is shown.
#pragma once

#include "windows_api.h"

#include <functional>
#include <memory>
#include <string>

#include "desktop.h"
#include "label.h"

namespace quorvel {

class TAboutBoxFrm {
  public:
    static constexpr int kClientWidth = 405;
    static constexpr int kClientHeight = 366;
    static constexpr const wchar_t* kCaption = L"About Quorvel";
    static constexpr const wchar_t* kHomepage = L"https://quorvel.example/";
    static constexpr const wchar_t* kSupportMail = L"support@quorvel.example";
    static const wchar_t* const kDisclaimer;
    static constexpr COLORREF kBrandColor = RGB(0, 128, 255);
    static constexpr COLORREF kLinkColor = RGB(0, 0, 255);

    TAboutBoxFrm() = default;
    ~TAboutBoxFrm();
    TAboutBoxFrm(const TAboutBoxFrm&) = delete;
    TAboutBoxFrm& operator=(const TAboutBoxFrm&) = delete;

    // Shows the dialog modally over owner (disabled meanwhile) and returns IDOK
    // or IDCANCEL once it is closed. The owner's timers keep firing.
    INT_PTR ShowModal(HWND owner);
    // The dialog while it is shown, else nullptr.
    HWND Handle() const { return hwnd_; }
    // How the last showing ended: IDOK, or IDCANCEL (Escape, or never shown).
    INT_PTR Result() const { return result_; }

    // Centres the dialog and gives OK the focus; runs at every showing. The
    // frame is drawn along the client edges at every paint, so it always fits.
    void FormShow();
    // Homepage link: the homepage in the browser.
    void Label9Click();
    // E-mail link: a new message to the support address.
    void Label1Click();

    // Runs once the dialog is up, before the user can act (tests look at it there).
    std::function<void(TAboutBoxFrm&)> OnShown;
    // Runs at every showing once the dialog is centred, before it is on
    // screen: the main window moves it off a table it would cover.
    std::function<void()> OnPlaced;

    // The controls, while shown.
    std::unique_ptr<TLabel> lblProduct;
    std::unique_ptr<TLabel> lblClients;
    std::unique_ptr<TLabel> Label9; // homepage
    std::unique_ptr<TLabel> Label1; // e-mail
    std::unique_ptr<TLabel> lblDisclaimer;
    HWND OKButton = nullptr;

    // White client area with the black one-pixel frame along its edges.
    static void PaintBackground(HDC dc, const RECT& client);

  private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls();
    void Layout();
    void DropControls();

    HWND hwnd_ = nullptr;
    HWND owner_ = nullptr;
    INT_PTR result_ = IDCANCEL;
    int dpi_ = kDesignDpi;
    UniqueFont productFont_, clientsFont_, linkFont_, disclaimerFont_, dialogFont_;
};

// The About dialog, made at start-up after the main window.
extern TAboutBoxFrm* AboutBoxFrm;

} // namespace quorvel
