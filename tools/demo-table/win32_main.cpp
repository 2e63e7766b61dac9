// quorvel-demo-table on Windows: the same table, deals and output as the Qt
// front end (main.cpp), in a native window. Each stage line is flushed once
// the screen holds the new picture; "window:" gives the HWND.
#include <fcntl.h>
#include <io.h>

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

// UTF-8 text to a stream: as UTF-16 to a console, which would show UTF-8
// bytes in its code page, else as it is.
void Write(FILE* stream, DWORD which, const std::string& text) {
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        std::fflush(stream);
        const std::wstring wide = Widen(text);
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
}

void Say(const std::string& line) {
    Write(stdout, STD_OUTPUT_HANDLE, line + "\n");
}

int Fail(const std::string& message, int code) {
    Write(stderr, STD_ERROR_HANDLE, "quorvel-demo-table: " + message + "\n");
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

int main() {
    // Lines end in "\n" alone, as on Linux: one parser reads both tables.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    Options options;
    std::string message;
    switch (ParseOptions(Arguments(), options, message)) {
    case ParseResult::Help:
        Write(stdout, STD_OUTPUT_HANDLE, message);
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
        return Fail(error + " (draw the deck with quorvel-deck " + FolderOf(self) + ")", 1);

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
