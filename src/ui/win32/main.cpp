// Program start: the main window, then the About dialog shown once over it
// before the main loop.
//
// Option (command line):
//   --opponents N            the equity figure counts N (1 to 9) random
//                            opponents at start instead of 1; anything else
//                            shows an error box and ends with status 2.
//
// Diagnostic options (environment):
//   QUORVEL_TRACE=1          trace and memo lines and the window's texts on
//                            standard error and to the debugger; without it the
//                            program writes nothing.
//   QUORVEL_QUIT_AFTER_MS=n  end the program n milliseconds after start, About
//                            dialog or not (for unattended test runs).
#include "windows_api.h"

#include <commctrl.h>

#include <clocale>
#include <cstdlib>

#include "about_box.h"
#include "main_form.h"
#include "platform/win32_utf16.h"
#include "start_options.h"
#include "trace_output.h"
#include "tracker/trace.h"

namespace {

bool quitRequested = false;

// Milliseconds from QUORVEL_QUIT_AFTER_MS, or -1 when unset or not a number.
int QuitAfterMs() {
    const char* value = std::getenv("QUORVEL_QUIT_AFTER_MS");
    if (!value || !*value) return -1;
    char* end = nullptr;
    const long ms = std::strtol(value, &end, 10);
    if (*end || ms < 0 || ms > 24L * 3600 * 1000) return -1;
    return static_cast<int>(ms);
}

void CALLBACK QuitNow(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    quitRequested = true;
    // Ends the About dialog's loop too, which passes the message on.
    PostQuitMessage(0);
}

int RunMessageLoop() {
    MSG msg;
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
        if (got == -1) return 1;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace quorvel;
    if (TraceRequested()) RouteTraceOutput();
    // Figures use the user's decimal separator.
    std::setlocale(LC_NUMERIC, "");
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    // First, so that an error box does not outlive an unattended run either.
    if (const int ms = QuitAfterMs(); ms >= 0)
        SetTimer(nullptr, 0, static_cast<UINT>(ms), &QuitNow);

    const StartOptions options = ParseStartOptions(CommandLineArguments());
    if (!options.error.empty()) {
        const std::wstring text = Widen(options.error);
        MessageBoxW(nullptr, text.c_str(), L"Quorvel", MB_OK | MB_ICONERROR);
        return 2;
    }

    TMainForm mainForm(nullptr, true, options.opponents.value_or(TMainForm::kDefaultOpponents));
    mainForm.QuitOnClose = true;
    MainForm = &mainForm;
    TAboutBoxFrm aboutBox;
    AboutBoxFrm = &aboutBox;
    // The box opens centred; over a table the timers read, it moves clear.
    aboutBox.OnPlaced = [&mainForm] { mainForm.Tracker().KeepBoxesClear(); };

    AboutBoxFrm->ShowModal(mainForm.Handle());
    int result = 0;
    // A table whose card bitmaps failed while the dialog was up has closed the
    // main window already: with the dialog closed too, nothing is left to run.
    if (!quitRequested && !mainForm.LibraryFailed()) result = RunMessageLoop();
    if (mainForm.LibraryFailed()) result = 1;
    AboutBoxFrm = nullptr;
    MainForm = nullptr;
    return result;
}
