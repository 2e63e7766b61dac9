// quorvel-demo-table on Windows: the same table, deals and output as the Qt
// front end (main.cpp), in a native window. Each stage line is written once
// the screen holds the new picture; "window:" gives the HWND.
//
// A windowed program, so that a double-click opens no console. Its lines and
// messages go to the standard handles its starter gave it (a pipe or a file;
// under Wine the Unix descriptors), else to the console of the prompt it was
// started from. With neither, as after a double-click, the lines go nowhere
// and the messages come in a message box.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "client_copy.h"
#include "dealer.h"
#include "deck_files.h"
#include "options.h"
#include "platform/win32_utf16.h"
#include "win32_table_window.h"

#include <shellapi.h>

namespace {

using namespace quorvel::demo;
using quorvel::Narrow;
using quorvel::Widen;

// A standard handle its starter redirected. Started from a prompt, a windowed
// program may hold the prompt's console handles, which are not its own.
HANDLE Redirected(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    if (!handle || handle == INVALID_HANDLE_VALUE) return nullptr;
    SetLastError(NO_ERROR);
    if (GetFileType(handle) == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return nullptr;
    return handle;
}

// The console of the process that started this one, or null.
HANDLE StartersConsole() {
    static const HANDLE console = [] {
        // Fails when already attached (Wine hands a console on to windowed
        // children); its screen opens all the same then.
        AttachConsole(ATTACH_PARENT_PROCESS);
        const HANDLE screen =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        return screen == INVALID_HANDLE_VALUE ? nullptr : screen;
    }();
    return console;
}

// UTF-8 text to standard output or error, else to the starter's console:
// as UTF-16 to a console, which would show UTF-8 bytes in its code page, else
// as it is. False when there is nowhere to write.
bool Write(DWORD which, const std::string& text) {
    HANDLE handle = Redirected(which);
    if (!handle) handle = StartersConsole();
    if (!handle) return false;
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring wide = Widen(text);
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    return true;
}

void Box(const std::string& text, UINT icon) {
    MessageBoxW(nullptr, Widen(text).c_str(), L"Quorvel demo table", MB_OK | icon);
}

void Say(const std::string& line) {
    Write(STD_OUTPUT_HANDLE, line + "\n");
}

// An error (code > 0) or a warning (0); in a message box when there is no
// console or file to take it.
int Fail(const std::string& message, int code) {
    if (!Write(STD_ERROR_HANDLE, "quorvel-demo-table: " + message + "\n"))
        Box(message, code ? MB_ICONERROR : MB_ICONWARNING);
    return code;
}

std::vector<std::string> Arguments() {
    std::vector<std::string> args;
    int count = 0;
    if (LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) args.push_back(Narrow(list[i]));
        LocalFree(list);
    }
    if (args.empty()) args.emplace_back("quorvel-demo-table");
    return args;
}

std::string WindowLine(HWND window) {
    char text[32];
    std::snprintf(text, sizeof text, "window: 0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
    return text;
}

} // namespace

// Lines end in "\n" alone, as on Linux: one parser reads both tables.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    Options options;
    std::string message;
    switch (ParseOptions(Arguments(), options, message)) {
    case ParseResult::Help:
        if (!Write(STD_OUTPUT_HANDLE, message)) Box(message, MB_ICONINFORMATION);
        return 0;
    case ParseResult::Error:
        return Fail(message + " (see --help)", 2);
    case ParseResult::Run:
        break;
    }

    const std::string self = SelfExePath();
    if (self.empty()) return Fail("cannot read the program's path", 1);
    if (options.clientKind == kEmpirePoker && !PathNamesEmpire(self)) {
        if (std::getenv(kReexecVariable))
            return Fail("the copy at " + self + " is not in an EmpirePoker folder", 1);
        // The copy writes to the console this process writes to.
        if (!Redirected(STD_OUTPUT_HANDLE)) StartersConsole();
        std::string error;
        const int status = RunFromEmpireCopy(self, error);
        return status < 0 ? Fail(error, 1) : status;
    }
    if (options.clientKind == kPartyPoker && PathNamesEmpire(self))
        Fail("warning: " + self + " names EMPIRE, so Quorvel will read the EmpirePoker images", 0);

    const quorvel::ClientProfile& client = *quorvel::ProfileOfKind(options.clientKind);
    std::string folder = FolderOf(self) + std::string(client.ImagesSubfolder) + "\\";
    for (char& c : folder)
        if (c == '/') c = '\\';
    Deck deck;
    deck.fourColour = options.fourColour;
    std::string error;
    if (!LoadDeck(folder, client, deck, error))
        return Fail(error + " (" + MissingDeckAdvice(FolderOf(self)) + ")", 1);

    const DealerSettings settings = DealerSettingsOf(options, std::random_device{}());
    Dealer dealer(settings);
    Say("seed: " + std::to_string(settings.seed));

    TableWindow table(deck, client, options.playMoney);
    if (!table.Open(TableTitle(options.playMoney), error)) return Fail(error, 1);
    Say(WindowLine(table.Window()));
    Say(StageLine(dealer.State()));
    table.StartSteps(options.stepMs, [&] {
        if (dealer.Finished()) {
            DestroyWindow(table.Window());
            return;
        }
        table.Show(dealer.Next());
        Say(StageLine(dealer.State()));
    });

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
