#include "follow.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/desktop.h"
#include "tracker/hand_tracker.h"
#include "tracker/trace.h"
#include "window_model.h"

namespace quorvel {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void RequestStop(int) {
    stopRequested = 1;
}

// The next tick of a timer that ticked at `last`: ticks missed while the
// thread was busy are skipped, as a window's timer does.
Clock::time_point NextTick(Clock::time_point last, milliseconds period, Clock::time_point now) {
    do last += period;
    while (last <= now);
    return last;
}

// Prints what a window would show instead of showing it.
class FollowFrontEnd final : public TrackerFrontEnd {
  public:
    explicit FollowFrontEnd(Clock::time_point start) : start_(start) {}

    const HandTracker* tracker = nullptr;
    bool cardsTimerOn = false;
    Clock::time_point nextCardsTick;
    bool libraryFailed = false;

    // The window shows its texts after every step of an operation; a line is
    // printed once the tick's operation is over (Print), so each line is a
    // state the window settled in.
    void ShowTexts() override {
        if (trace_) viewTracer_.Trace(tracker->Core.View);
    }
    // Prints the texts and the stage when they changed since the last line.
    void Print() {
        const MainCore& core = tracker->Core;
        std::string json = ViewJson(core.View);
        json.pop_back(); // the closing brace
        json += ", \"stage\": " + std::to_string(core.Stage);
        if (json == shown_) return;
        shown_ = json;
        // Seconds with a decimal point whatever the locale: this is JSON.
        const auto ms = std::chrono::duration_cast<milliseconds>(Clock::now() - start_).count();
        char time[48];
        std::snprintf(time, sizeof time, ", \"time\": %lld.%03lld}\n",
                      static_cast<long long>(ms / 1000), static_cast<long long>(ms % 1000));
        json += time;
        std::fputs(json.c_str(), stdout);
        std::fflush(stdout);
    }
    void ShowError(const std::string& text) override {
        std::fprintf(stderr, "quorvel-calc: %s\n", text.c_str());
        std::fflush(stderr);
    }
    void ShowLibraryFailure(const std::string& text) override {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
        libraryFailed = true;
    }
    void SetCardsTimer(bool on) override {
        if (on && !cardsTimerOn)
            nextCardsTick = Clock::now() + milliseconds(HandTracker::kCardsIntervalMs);
        cardsTimerOn = on;
    }
    void Pause(int ms) override { std::this_thread::sleep_for(milliseconds(ms)); }

  private:
    Clock::time_point start_;
    std::string shown_;
    bool trace_ = TraceRequested();
    ViewTracer viewTracer_;
};

} // namespace

int RunFollow(std::optional<double> seconds, int opponents) {
    const auto start = Clock::now();
    auto desktop = platform::CreateDesktop();
    if (!desktop->HasDisplay()) {
        std::fprintf(stderr, "quorvel-calc: --follow needs a display with the poker table on it, "
                             "and no X server could be reached (is DISPLAY set?)\n");
        return 2;
    }
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    FollowFrontEnd frontEnd(start);
    HandTracker tracker(*desktop, frontEnd);
    frontEnd.tracker = &tracker;
    tracker.Core.Opponents = opponents;
    tracker.FormCreate();
    frontEnd.Print();

    const milliseconds connectPeriod(HandTracker::kConnectIntervalMs);
    const milliseconds cardsPeriod(HandTracker::kCardsIntervalMs);
    const auto end = seconds ? start + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(*seconds))
                             : Clock::time_point::max();
    auto nextConnect = start + connectPeriod;
    while (!stopRequested && !frontEnd.libraryFailed) {
        const auto now = Clock::now();
        if (now >= end) break;
        if (now >= nextConnect) {
            tracker.tmrConnectTimer();
            frontEnd.Print();
            nextConnect = NextTick(nextConnect, connectPeriod, Clock::now());
        } else if (frontEnd.cardsTimerOn && now >= frontEnd.nextCardsTick) {
            tracker.CardsTimerTimer();
            frontEnd.Print();
            frontEnd.nextCardsTick = NextTick(frontEnd.nextCardsTick, cardsPeriod, Clock::now());
        } else {
            auto wake = std::min(nextConnect, end);
            if (frontEnd.cardsTimerOn) wake = std::min(wake, frontEnd.nextCardsTick);
            // Short sleeps, so that a signal ends the run at once.
            std::this_thread::sleep_for(std::min<Clock::duration>(wake - now, milliseconds(50)));
        }
    }
    return frontEnd.libraryFailed ? 1 : 0;
}

} // namespace quorvel
