#include "main_form.h"

#include <commctrl.h>

#include <cstdint>
#include <string_view>

#include "about_box.h"
#include "equity.h"
#include "platform/win32_utf16.h"
#include "resource.h"

namespace quorvel {

TMainForm* MainForm = nullptr;

namespace {

void RegisterMainFormClass(HINSTANCE instance, WNDPROC windowProc) {
    static const bool registered = [instance, windowProc] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = TMainForm::kClassName;
        // Only the program carries the icon; a test executable has none.
        wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_QUORVEL),
                                                 IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                                 GetSystemMetrics(SM_CYICON), 0));
        wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_QUORVEL),
                                                   IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                   GetSystemMetrics(SM_CYSMICON), 0));
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

// Placement coordinates (the work area's) against the screen's.
POINT WorkAreaOrigin() {
    RECT work{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return POINT{0, 0};
    return POINT{work.left, work.top};
}

platform::WindowId IdOf(HWND window) {
    return static_cast<platform::WindowId>(reinterpret_cast<std::uintptr_t>(window));
}

// The window that shows a message box, while it waits for the box to appear.
thread_local TMainForm* boxShower = nullptr;
thread_local HHOOK boxHook = nullptr;

} // namespace

TMainForm::TMainForm(platform::Desktop* desktop, bool visible, int opponents)
    : trace_(TraceRequested()) {
    if (!desktop) {
        ownedDesktop_ = platform::CreateDesktop();
        desktop = ownedDesktop_.get();
    }
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterMainFormClass(instance, &ObjectWindowProc<TMainForm>);
    const std::wstring caption = Widen(kStartupCaption);
    CreateWindowExW(0, kClassName, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                    kClientWidth, kClientHeight, nullptr, nullptr, instance, this);
    dpi_ = WindowDpi(hwnd_);
    CreateControls();
    Layout();

    ShowPassError = [this](const std::string& text) { ShowMessageBox(text); };
    ShowLibraryError = ShowPassError;

    // Start-up: nothing reads the grid's selection; the current cell starts at
    // the first body cell.
    sg->SetCurrentCell(TResultsGrid::FixedCols, TResultsGrid::FixedRows);
    HelpFile = ExecutableFolder() + kHelpFileName;
    tracker_ = std::make_unique<HandTracker>(*desktop, static_cast<TrackerFrontEnd&>(*this));
    // Set before FormCreate, which fills the figure: the first view shown has it.
    tracker_->Core.Opponents =
        opponents >= 1 && opponents <= kMaxOpponents ? opponents : kDefaultOpponents;
    tracker_->FormCreate();
    SetTimer(hwnd_, kConnectTimerId, HandTracker::kConnectIntervalMs, nullptr);
    connectTimerOn_ = true;

    if (visible) {
        RECT frame{};
        GetWindowRect(hwnd_, &frame);
        const POINT at =
            CentredOnWorkArea(nullptr, SIZE{frame.right - frame.left, frame.bottom - frame.top});
        SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(hwnd_, SW_SHOW);
        UpdateWindow(hwnd_);
    }
}

TMainForm::~TMainForm() {
    if (hwnd_) DestroyWindow(hwnd_);
}

void TMainForm::CreateControls() {
    lblHand = std::make_unique<TLabel>(hwnd_, L"", TextAlignment::Left);
    lblInfo = std::make_unique<TLabel>(hwnd_, L"", TextAlignment::Center);
    sg = std::make_unique<TResultsGrid>(hwnd_);
    // Over the labels, as in the Qt window: the hand's label reaches into the
    // grid's top edge. A new child goes below the ones before it.
    SetWindowPos(sg->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    sg->OnDrawCell = [this](HDC dc, int col, int row, const RECT& rect) {
        sgDrawCell(dc, col, row, rect);
    };
    sg->OnClick = [this] { sgClick(); };
    Label4 = std::make_unique<TLabel>(hwnd_, L"Help");
    Label4->OnClick = [this] { Label4Click(); };
    Label2 = std::make_unique<TLabel>(hwnd_, L"About");
    Label2->OnClick = [this] { Label2Click(); };
    lblEquity = std::make_unique<TLabel>(hwnd_, L"", TextAlignment::Left);

    // The test programs do not register the up-down class themselves.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&classes);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    edOpponents_ = CreateWindowExW(
        0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY | ES_NUMBER, 0, 0, 0, 0,
        hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kOpponentsEditId)), instance, nullptr);
    udOpponents_ = CreateWindowExW(
        0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ARROWKEYS, 0, 0, 0,
        0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kOpponentsUpDownId)), instance,
        nullptr);
    SendMessageW(udOpponents_, UDM_SETRANGE32, 1, kMaxOpponents);
}

void TMainForm::Layout() {
    auto s = [this](int value) { return Scale(value, dpi_); };
    labelFont_ = PixelFont(L"Arial", 14, true, dpi_);
    gridFont_ = PixelFont(L"Arial", 12, false, dpi_);
    linkFont_ = PixelFont(L"Arial", 11, false, dpi_);
    lblHand->SetFont(labelFont_.get());
    lblHand->SetBounds(s(8), s(5), s(129), s(20));
    lblInfo->SetFont(labelFont_.get());
    lblInfo->SetBounds(s(136), s(5), s(409), s(16));
    sg->SetFont(gridFont_.get());
    sg->SetDpi(dpi_);
    SetWindowPos(sg->Handle(), nullptr, s(8), s(24), s(665), s(77), SWP_NOZORDER | SWP_NOACTIVATE);
    Label4->SetFont(linkFont_.get());
    Label4->FitTo(s(8), s(101));
    Label2->SetFont(linkFont_.get());
    Label2->FitTo(s(40), s(101));
    // One line of the links' font, wide enough for "Equity vs 9: 100.0%".
    RECT link{};
    GetClientRect(Label2->Handle(), &link);
    lblEquity->SetFont(linkFont_.get());
    lblEquity->SetBounds(s(80), s(101), s(120), link.bottom);
    SendMessageW(edOpponents_, WM_SETFONT, reinterpret_cast<WPARAM>(linkFont_.get()), TRUE);
    // The box and its arrows side by side in the 36 x 15 of the Qt spin box,
    // its arrows the right 15. Placed here, not by UDS_ALIGNRIGHT: that laps
    // the arrows over the box's border, and the box took the clicks there.
    SetWindowPos(edOpponents_, nullptr, s(204), s(101), s(36) - s(15), s(15),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(udOpponents_, nullptr, s(204) + s(36) - s(15), s(101), s(15), s(15),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(udOpponents_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edOpponents_), 0);
    const SIZE outer = OuterSize(s(kClientWidth), s(kClientHeight), kStyle, 0, dpi_);
    SetWindowPos(hwnd_, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMainForm::tmrConnectTimer() {
    tracker_->tmrConnectTimer();
}

void TMainForm::CardsTimerTimer() {
    tracker_->CardsTimerTimer();
}

HWND TMainForm::MessageOwner() const {
    if (AboutBoxFrm && AboutBoxFrm->Handle()) return AboutBoxFrm->Handle();
    return hwnd_;
}

void TMainForm::ShowMessageBox(const std::string& text) {
    const std::wstring message = Widen(text);
    // The box is placed once it is made and before it shows: a hook sees it
    // being activated, and the tracker moves it off an attached table.
    boxShower = this;
    boxHook = SetWindowsHookExW(WH_CBT, &TMainForm::MessageBoxHook, nullptr, GetCurrentThreadId());
    MessageBoxW(MessageOwner(), message.c_str(), L"Quorvel", MB_OK | MB_ICONERROR);
    if (boxHook) UnhookWindowsHookEx(boxHook);
    boxHook = nullptr;
    boxShower = nullptr;
    messageBox_ = nullptr;
}

LRESULT CALLBACK TMainForm::MessageBoxHook(int code, WPARAM wParam, LPARAM lParam) {
    const HHOOK hook = boxHook;
    if (code == HCBT_ACTIVATE && boxShower) {
        const HWND box = reinterpret_cast<HWND>(wParam);
        wchar_t name[16] = {};
        GetClassNameW(box, name, 16);
        if (std::wstring_view(name) == L"#32770") {
            TMainForm* self = boxShower;
            boxShower = nullptr;
            UnhookWindowsHookEx(hook);
            boxHook = nullptr;
            self->messageBox_ = box;
            self->tracker_->KeepBoxesClear();
        }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

std::vector<OpenBox> TMainForm::OpenBoxes() {
    std::vector<OpenBox> boxes;
    const POINT origin = WorkAreaOrigin();
    for (const HWND box : {AboutBoxFrm ? AboutBoxFrm->Handle() : nullptr, messageBox_}) {
        RECT r{};
        if (!box || !IsWindow(box) || !GetWindowRect(box, &r)) continue;
        boxes.push_back({IdOf(box), platform::WindowRect{r.left - origin.x, r.top - origin.y,
                                                         r.right - origin.x, r.bottom - origin.y}});
    }
    return boxes;
}

void TMainForm::MoveBox(platform::WindowId id, int left, int top) {
    const POINT origin = WorkAreaOrigin();
    for (const HWND box : {AboutBoxFrm ? AboutBoxFrm->Handle() : nullptr, messageBox_})
        if (box && IdOf(box) == id)
            SetWindowPos(box, nullptr, left + origin.x, top + origin.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMainForm::ShowError(const std::string& text) {
    ShowPassError(text);
}

void TMainForm::ShowLibraryFailure(const std::string& text) {
    ShowLibraryError(text);
    KillTimer(hwnd_, kConnectTimerId);
    KillTimer(hwnd_, kCardsTimerId);
    connectTimerOn_ = cardsTimerOn_ = false;
    libraryFailed_ = true;
    ShowWindow(hwnd_, SW_HIDE);
    // The program ends with the last box. An About dialog that is still up
    // ends it when it is closed (its caller sees LibraryFailed).
    if (!(AboutBoxFrm && AboutBoxFrm->Handle())) PostQuitMessage(1);
}

void TMainForm::SetCardsTimer(bool on) {
    if (on)
        SetTimer(hwnd_, kCardsTimerId, HandTracker::kCardsIntervalMs, nullptr);
    else
        KillTimer(hwnd_, kCardsTimerId);
    cardsTimerOn_ = on;
}

void TMainForm::Pause(int milliseconds) {
    Sleep(static_cast<DWORD>(milliseconds));
}

platform::WindowId TMainForm::MainWindow() {
    return IdOf(hwnd_);
}

void TMainForm::MoveMainWindow(int left, int top) {
    SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::wstring TMainForm::Caption() const {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(hwnd_, text.data(), static_cast<int>(text.size()))));
    return text;
}

void TMainForm::SyncView() {
    const WindowModel& view = Core().View;
    const std::wstring caption = Widen(view.Caption);
    if (Caption() != caption) SetWindowTextW(hwnd_, caption.c_str());
    lblHand->SetText(Widen(view.lblHand));
    lblInfo->SetText(Widen(view.lblInfo));
    lblEquity->SetText(Widen(view.lblEquity));
    // The edit box's text, not the up-down's position: that starts in range
    // with the box still empty.
    const int opponents = Core().Opponents;
    wchar_t shown[8] = {};
    GetWindowTextW(edOpponents_, shown, 8);
    if (opponents >= 1 && std::to_wstring(opponents) != shown)
        SendMessageW(udOpponents_, UDM_SETPOS32, 0, opponents);
    for (int col = 0; col < kGridCols; ++col)
        for (int row = 0; row < kGridRows; ++row)
            sg->SetCell(col, row, Widen(view.Cells(col, row)));
    if (trace_) viewTracer_.Trace(view);
}

void TMainForm::sgDrawCell(HDC dc, int ACol, int ARow, const RECT& Rect) {
    const COLORREF fill = TResultsGrid::CellColor(ACol, ARow);
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    const int top = Rect.top + Scale(2, dpi_);
    if (ARow == 0) {
        TResultsGrid::TextRect(dc, Rect, (Rect.left + Rect.right) / 2, top, sg->Cells(ACol, ARow),
                               TA_CENTER, fill, ink);
    } else if (ACol >= TResultsGrid::FixedCols) {
        TResultsGrid::TextRect(dc, Rect, Rect.right - Scale(10, dpi_), top, sg->Cells(ACol, ARow),
                               TA_RIGHT, fill, ink);
    }
}

void TMainForm::sgClick() {
    Core().btnChanceSelectorClick();
}

void TMainForm::Label4Click() {
    // Nothing tells the user about a missing page, as with the other failures.
    if (GetFileAttributesW(HelpFile.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    OpenUrl(hwnd_, FileUrl(HelpFile, L"MAIN"));
}

void TMainForm::Label2Click() {
    ShowAboutBox();
}

void TMainForm::btnAboutClick() {
    ShowAboutBox();
}

void TMainForm::udOpponentsChange() {
    // The controls are set up before the loop exists.
    if (!tracker_) return;
    BOOL failed = FALSE;
    const int n = static_cast<int>(
        SendMessageW(udOpponents_, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
    if (!failed && n != Core().Opponents) Core().SetOpponents(n);
}

void TMainForm::ShowAboutBox() {
    if (!AboutBoxFrm) return;
    AboutBoxFrm->ShowModal(hwnd_);
    // The card library failed while the dialog was up: it was the last box.
    if (libraryFailed_) PostQuitMessage(1);
}

LRESULT TMainForm::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (wParam == kConnectTimerId) tmrConnectTimer();
        if (wParam == kCardsTimerId) CardsTimerTimer();
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kOpponentsEditId && HIWORD(wParam) == EN_CHANGE) {
            udOpponentsChange();
            return 0;
        }
        break;
    case WM_CTLCOLORSTATIC:
        // The read-only edit box on the strip's white rather than grey.
        if (reinterpret_cast<HWND>(lParam) == edOpponents_) {
            const HDC dc = reinterpret_cast<HDC>(wParam);
            SetBkColor(dc, RGB(255, 255, 255));
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
        }
        break;
    case WM_SETFOCUS:
        // The grid is the one control that takes the keyboard.
        if (sg && sg->Handle()) SetFocus(sg->Handle());
        return 0;
    case WM_DPICHANGED: {
        dpi_ = HIWORD(wParam);
        Layout();
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DESTROY:
        KillTimer(hwnd_, kConnectTimerId);
        KillTimer(hwnd_, kCardsTimerId);
        connectTimerOn_ = cardsTimerOn_ = false;
        if (QuitOnClose) PostQuitMessage(libraryFailed_ ? 1 : 0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

} // namespace quorvel
