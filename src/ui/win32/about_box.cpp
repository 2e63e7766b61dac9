/*
 * Runs the About dialog as a modal dialog built from an in-memory template with no controls.
 * ShowModal hands the object to DialogBoxIndirectParamW, DialogProc ties the window to it through
 * DWLP_USER, and Dispatch does the work. At WM_INITDIALOG the DPI is read, the labels and OK
 * button are made, Layout sets fonts, positions and sizes at that DPI, and FormShow centres the
 * window; WM_DPICHANGED runs Layout again. The white ground and black frame are painted on erase,
 * paint and print-client. An OK or Cancel command ends the dialog, after which ShowModal drops the
 * control objects and records the result.
 */
#include "about_box.h"

#include <vector>

namespace quorvel {

// Starts null; the program's start-up points it at a dialog object on its stack and clears it
// again before returning.
TAboutBoxFrm* AboutBoxFrm = nullptr;

const wchar_t* const TAboutBoxFrm::kDisclaimer =
    L"The information provided by this software is provided \"AS IS\" with no warranty of any "
    L"kind, either express or implied. A possibility exists thath the provided information could "
    L"include inaccuracies or errors. A possibility exists that unauthorised alterations could be "
    L"made by third parties that could negatively impact this software. Altough Brenvik tries to "
    L"ensure the integrity and the accurateness of the software, it makes no guarantees about its "
    L"correctness or accuracy.";

namespace {

// Posted as the dialog is shown, which its loop does once it first runs idle.
constexpr UINT kShownMessage = WM_APP + 1;

// An in-memory template of a borderless popup without controls; the controls
// are made in pixels once the dialog exists.
std::vector<WORD> DialogTemplate(const wchar_t* caption) {
    // Zero-filled WORDs covering the 18-byte fixed header (9 WORDs), so the position, size and
    // extended style all start at 0; the menu, class and caption arrays follow it as further
    // WORDs.
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* dialog = reinterpret_cast<DLGTEMPLATE*>(words.data());
    // Without DS_SETFONT the template carries no font fields after the caption; the controls get
    // their fonts in Layout instead.
    dialog->style = WS_POPUP | WS_CLIPCHILDREN;
    dialog->cdit = 0;
    words.push_back(0); // no menu
    words.push_back(0); // the standard dialog class
    // The caption goes in one UTF-16 unit per WORD, ended by the zero word pushed next.
    for (const wchar_t* ch = caption; *ch; ++ch) words.push_back(static_cast<WORD>(*ch));
    words.push_back(0);
    return words;
}

} // namespace

TAboutBoxFrm::~TAboutBoxFrm() {
    // Only matters if the object dies while its dialog is up: EndDialog makes the modal loop
    // return once control gets back to it.
    if (hwnd_) EndDialog(hwnd_, IDCANCEL);
}

INT_PTR TAboutBoxFrm::ShowModal(HWND owner) {
    // A second call while the dialog is shown returns IDCANCEL at once rather than nesting another
    // dialog on the same object.
    if (hwnd_) return IDCANCEL;
    owner_ = owner;
    // The template outlives the call, which reads it while creating the dialog.
    const std::vector<WORD> dialogTemplate = DialogTemplate(kCaption);
    const INT_PTR result = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()),
        owner, &TAboutBoxFrm::DialogProc, reinterpret_cast<LPARAM>(this));
    // Drops the control objects so that the next showing creates fresh ones in CreateControls.
    DropControls();
    hwnd_ = nullptr;
    // Any return other than IDOK, including -1 when the dialog could not be created, is recorded
    // as IDCANCEL.
    result_ = result == IDOK ? IDOK : IDCANCEL;
    return result_;
}

void TAboutBoxFrm::FormShow() {
    // Without an owner the dialog's own window picks the monitor. The size is scaled from design
    // pixels: at 144 DPI, 405 x 366 becomes 608 x 549.
    const POINT at = CentredOnWorkArea(owner_ ? owner_ : hwnd_,
                                       SIZE{Scale(kClientWidth, dpi_), Scale(kClientHeight, dpi_)});
    // Only moves: Layout has already set the size.
    SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetFocus(OKButton);
    if (OnPlaced) OnPlaced();
}

void TAboutBoxFrm::Label9Click() {
    OpenUrl(owner_, kHomepage);
}

void TAboutBoxFrm::Label1Click() {
    // The mailto: prefix makes the shell open a new message to the address.
    OpenUrl(owner_, std::wstring(L"mailto:") + kSupportMail);
}

void TAboutBoxFrm::PaintBackground(HDC dc, const RECT& client) {
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // FrameRect draws its one-pixel line inside the rectangle, so given the client rectangle it
    // lies on the outermost pixels.
    FrameRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void TAboutBoxFrm::CreateControls() {
    // Every control starts with zero size at (0, 0); Layout must run afterwards to give them
    // fonts, positions and sizes.
    lblProduct = std::make_unique<TLabel>(hwnd_, L"Quorvel", TextAlignment::Left, kBrandColor);
    lblClients = std::make_unique<TLabel>(hwnd_, L"for PartyPoker and EmpirePoker",
                                          TextAlignment::Left, kBrandColor);
    Label9 = std::make_unique<TLabel>(hwnd_, kHomepage, TextAlignment::Left, kLinkColor);
    // Setting OnClick is what makes these two labels links with the hand cursor.
    Label9->OnClick = [this] { Label9Click(); };
    Label1 = std::make_unique<TLabel>(hwnd_, kSupportMail, TextAlignment::Left, kLinkColor);
    Label1->OnClick = [this] { Label1Click(); };
    lblDisclaimer = std::make_unique<TLabel>(hwnd_, kDisclaimer, TextAlignment::Left, RGB(0, 0, 0),
                                             /*wordWrap=*/true);
    // Its control ID is IDOK, so a click on it, or Enter through the default-push style, arrives
    // as WM_COMMAND IDOK and ends the dialog.
    OKButton =
        CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                        0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)),
                        GetModuleHandleW(nullptr), nullptr);
}

void TAboutBoxFrm::Layout() {
    // Fonts are made anew at the current DPI each time this runs. Each label then gets its new
    // font before it is fitted, since FitTo measures with the label's font.
    productFont_ = PixelFont(L"Tahoma", 27, true, dpi_);
    clientsFont_ = PixelFont(L"Tahoma", 20, false, dpi_);
    linkFont_ = PixelFont(L"MS Sans Serif", 13, false, dpi_);
    disclaimerFont_ = PixelFont(L"Verdana", 8, false, dpi_);
    dialogFont_ = PixelFont(L"MS Sans Serif", 11, false, dpi_);
    auto s = [this](int value) { return Scale(value, dpi_); };

    lblProduct->SetFont(productFont_.get());
    // At 96 DPI s returns its argument; at 120 DPI, s(24) = 30 and s(112) = 140.
    lblProduct->FitTo(s(24), s(24));
    lblClients->SetFont(clientsFont_.get());
    lblClients->FitTo(s(24), s(56));
    Label9->SetFont(linkFont_.get());
    Label9->FitTo(s(24), s(112));
    Label1->SetFont(linkFont_.get());
    Label1->FitTo(s(24), s(130));
    lblDisclaimer->SetFont(disclaimerFont_.get());
    // The disclaimer wraps, so it gets a fixed box; FitTo would size it to a single line.
    lblDisclaimer->SetBounds(s(24), s(216), s(369), s(65));
    SendMessageW(OKButton, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont_.get()), TRUE);
    SetWindowPos(OKButton, nullptr, s(128), s(328), s(65), s(25), SWP_NOZORDER | SWP_NOACTIVATE);
    // No border: the window is its client area.
    SetWindowPos(hwnd_, nullptr, 0, 0, s(kClientWidth), s(kClientHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TAboutBoxFrm::DropControls() {
    lblProduct.reset();
    lblClients.reset();
    Label9.reset();
    Label1.reset();
    lblDisclaimer.reset();
    OKButton = nullptr;
}

INT_PTR CALLBACK TAboutBoxFrm::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // WM_INITDIALOG is the first message to carry the pointer. Messages before it find
        // DWLP_USER still 0 and get FALSE, the default handling.
        reinterpret_cast<TAboutBoxFrm*>(lParam)->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    }
    auto* self = reinterpret_cast<TAboutBoxFrm*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    return self ? self->Dispatch(message, wParam, lParam) : FALSE;
}

INT_PTR TAboutBoxFrm::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // The DPI comes first because Layout scales with it, and Layout must size the window
        // before FormShow centres it.
        dpi_ = WindowDpi(hwnd_);
        CreateControls();
        Layout();
        FormShow();
        // The focus is set: OK has it.
        return FALSE;
    case WM_SHOWWINDOW:
        // A nonzero wParam means the window is being shown; posting defers OnShown until the
        // dialog's loop gets to it.
        if (wParam) PostMessageW(hwnd_, kShownMessage, 0, 0);
        return FALSE;
    case kShownMessage:
        if (OnShown) OnShown(*this);
        return TRUE;
    case WM_DPICHANGED: {
        // HIWORD holds the new DPI. Of the suggested rectangle only the position is taken, since
        // Layout has already sized the window to the scaled design size.
        dpi_ = HIWORD(wParam);
        Layout();
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(hwnd_, &client);
        PaintBackground(reinterpret_cast<HDC>(wParam), client);
        // A dialog procedure returns most message results through DWLP_MSGRESULT; TRUE says the
        // background is erased.
        SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint validate the update region, so the paint message is not sent
        // again.
        const HDC dc = BeginPaint(hwnd_, &ps);
        RECT client{};
        GetClientRect(hwnd_, &client);
        PaintBackground(dc, client);
        EndPaint(hwnd_, &ps);
        return TRUE;
    }
    case WM_PRINTCLIENT: {
        RECT client{};
        GetClientRect(hwnd_, &client);
        PaintBackground(reinterpret_cast<HDC>(wParam), client);
        return TRUE;
    }
    // These messages return their brush directly rather than through DWLP_MSGRESULT; white keeps
    // the dialog and any control that asks on the white ground.
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    case WM_COMMAND:
        // Escape arrives as IDCANCEL. Either code ends the dialog with itself as the result, which
        // ShowModal reads.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(hwnd_, LOWORD(wParam));
            return TRUE;
        }
        break;
    case WM_NCDESTROY:
        // The controls' windows are gone with the dialog.
        hwnd_ = nullptr;
        return FALSE;
    default:
        break;
    }
    // FALSE leaves every message not handled here to the dialog manager.
    return FALSE;
}

} // namespace quorvel
