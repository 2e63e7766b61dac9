// The reading of one cards pass on Windows, from the demo table's window in
// another process, as Quorvel does it every second: the Win32 part (10 pixel
// probes and 7 strip captures through GetDC/BitBlt/GetDIBits) and the whole
// pass with recognition and the second look. Google Benchmark is not built
// for MinGW here, so this program times the repetitions itself and prints
// the minimum, median, 95th percentile and mean.
//
//   bench_win32_capture.exe DEMO_TABLE.exe [REPETITIONS]
//
// Run it under Wine on an X server (scripts/bench-windows.sh does).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "platform/file_paths.h"
#include "platform/win32_desktop.h"
#include "table/card_library.h"
#include "table/recognizer.h"

// Last: its macros (CLR_INVALID among them) must not reach the headers above.
#include <windows.h>

namespace {

using namespace quorvel;
using Clock = std::chrono::steady_clock;

// The demo table in a process of its own, ended with this program.
class DemoTable {
  public:
    explicit DemoTable(const std::string& exe) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE read = nullptr, write = nullptr;
        if (!CreatePipe(&read, &write, &inherit, 0)) return;
        SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdOutput = write;
        start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        // The river of the first hand, a second after the start.
        std::wstring command = L"\"" + platform::PathFromUtf8(exe).wstring() +
                               L"\" --seed 7 --start-at-river --step-ms 1000";
        const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                            nullptr, nullptr, &start, &process_);
        CloseHandle(write);
        if (!started) {
            CloseHandle(read);
            return;
        }
        // Its "window: 0x..." line, once the table is on screen.
        std::string text;
        char c;
        DWORD got = 0;
        while (ReadFile(read, &c, 1, &got, nullptr) && got == 1) {
            if (c != '\n') {
                text += c;
                continue;
            }
            if (text.rfind("window: ", 0) == 0)
                window_ = std::strtoull(text.c_str() + 8, nullptr, 16);
            if (text.rfind("stage: river", 0) == 0) {
                // Painted, then held there: the table's thread stops.
                Sleep(300);
                SuspendThread(process_.hThread);
                held_ = true;
                break;
            }
            text.clear();
        }
        CloseHandle(read);
    }
    ~DemoTable() {
        if (process_.hProcess) {
            TerminateProcess(process_.hProcess, 0);
            WaitForSingleObject(process_.hProcess, 5000);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
    }
    // The table's window, once it shows the river of its first hand.
    platform::WindowId Window() const { return held_ ? window_ : 0; }

  private:
    PROCESS_INFORMATION process_{};
    platform::WindowId window_ = 0;
    bool held_ = false;
};

void Report(const char* what, std::vector<double> us) {
    std::sort(us.begin(), us.end());
    const double mean = std::accumulate(us.begin(), us.end(), 0.0) / us.size();
    std::printf("%-58s %5zu runs  min %8.1f  median %8.1f  p95 %8.1f  mean %8.1f us\n", what,
                us.size(), us.front(), us[us.size() / 2], us[us.size() * 95 / 100], mean);
}

std::vector<double> Time(int repetitions, const std::function<void()>& body) {
    for (int i = 0; i < repetitions / 10 + 1; ++i) body(); // warm-up
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(repetitions));
    for (int i = 0; i < repetitions; ++i) {
        const auto t0 = Clock::now();
        body();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return us;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_win32_capture DEMO_TABLE.exe [REPETITIONS]\n");
        return 2;
    }
    const int repetitions = argc > 2 ? std::max(10, std::atoi(argv[2])) : 500;
    DemoTable demo(argv[1]);
    auto desktop = platform::Win32Desktop::Open();
    if (!demo.Window() || !desktop) {
        std::fprintf(stderr, "bench_win32_capture: the demo table did not come up\n");
        return 1;
    }
    TableReader reader(*desktop);
    reader.TableWindow = demo.Window();
    reader.TableOwner = desktop->WindowProcessId(demo.Window());
    reader.ClientKind = kPartyPoker;
    reader.Pause = [](int) {}; // the pauses between captures are not work
    try {
        reader.CardLibrary = LoadCardLibrary(
            ClientFolderOf(desktop->ProcessExePath(reader.TableOwner)), kPartyPoker);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_win32_capture: %s\n", e.what());
        return 1;
    }
    const TableReading first = reader.ReadTable();
    int recognised = 0;
    for (const auto& c : first.pockets) recognised += c.has_value();
    for (const auto& c : first.board) recognised += c.has_value();
    if (first.lost || first.torn || recognised != 7) {
        std::fprintf(stderr, "bench_win32_capture: the table was not read (%d of 7 cards)\n",
                     recognised);
        return 1;
    }

    std::printf("Windows cards pass against the demo table's window in another process\n");
    Report("probes and captures (getPockets, 5 x getCardPic)", Time(repetitions, [&] {
               reader.getPockets();
               for (int k = 1; k <= 5; ++k) reader.getCardPic(k);
           }));
    Report("whole pass (ReadTable: captures, recognition, second look)",
           Time(repetitions, [&] { reader.ReadTable(); }));
    return 0;
}
