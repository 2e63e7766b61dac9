// Program start: the main window, then the About dialog shown once over it
// before the main loop.
//
// Diagnostic options (environment):
//   QUORVEL_TRACE=1          trace and memo lines and the window's texts on stderr;
//                            without it the program writes nothing, Qt's own
//                            warnings included.
//   QUORVEL_QUIT_AFTER_MS=n  end the program n milliseconds after start, About
//                            dialog or not (for unattended test runs).
//
// Command line: --opponents N (1..9) sets how many opponents the equity figure
// counts at start.
#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "about_box.h"
#include "desktop.h"
#include "main_form.h"
#include "tracker/trace.h"

// Qt's X11 plugin connects to D-Bus, and libdbus keeps a buffer for the life
// of the process that LeakSanitizer would report at exit. Read only by
// sanitizer builds.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

void DiscardQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

// Milliseconds from QUORVEL_QUIT_AFTER_MS, or -1 when unset or not a number.
int QuitAfterMs() {
    const char* value = std::getenv("QUORVEL_QUIT_AFTER_MS");
    if (!value || !*value) return -1;
    char* end = nullptr;
    const long ms = std::strtol(value, &end, 10);
    if (*end || ms < 0 || ms > 24L * 3600 * 1000) return -1;
    return static_cast<int>(ms);
}

// The --opponents value of the command line: 1 without it, 0 when it is bad.
int OpponentsOption(int argc, char* argv[]) {
    int n = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) != "--opponents") continue;
        const std::string_view value = ++i < argc ? argv[i] : "";
        const std::optional<int> given = quorvel::OpponentsFromText(value);
        if (!given) {
            std::fprintf(stderr, "quorvel: %s\n", quorvel::BadOpponentsMessage(value).c_str());
            return 0;
        }
        n = *given;
    }
    return n;
}

} // namespace

int main(int argc, char* argv[]) {
    using namespace quorvel;
    if (!TraceRequested()) qInstallMessageHandler(DiscardQtMessage);

    QApplication app(argc, argv);
    // Qt has taken its own options out of argv by now.
    const int opponents = OpponentsOption(argc, argv);
    if (opponents == 0) return 2;
    // Figures use the user's decimal separator; the application object may have
    // set the whole C locale already, this makes sure of the numeric part.
    std::setlocale(LC_NUMERIC, "");
    // The name titles message boxes; a display name would also be appended to
    // every window caption, which must read exactly as the window sets it.
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quorvel/quorvel.png")));
    UseFontSubstitutes();

    auto mainForm = std::make_unique<TMainForm>();
    MainForm = mainForm.get();
    MainForm->SetOpponents(opponents);
    MainForm->show();
    auto aboutBox = std::make_unique<TAboutBoxFrm>();
    AboutBoxFrm = aboutBox.get();
    // The box opens centred; over a table the timers read, it moves clear.
    AboutBoxFrm->OnPlaced = [] {
        if (MainForm) MainForm->Tracker().KeepBoxesClear();
    };

    bool quitRequested = false;
    if (const int ms = QuitAfterMs(); ms >= 0) {
        QTimer::singleShot(ms, &app, [&quitRequested] {
            quitRequested = true;
            QCoreApplication::exit(0);
        });
    }

    AboutBoxFrm->exec();
    int result = 0;
    // A table whose card bitmaps failed while the dialog was up has closed the
    // main window already: with the dialog closed too, nothing is left to run.
    if (!quitRequested && !MainForm->LibraryFailed()) result = app.exec();
    if (MainForm->LibraryFailed()) result = 1;
    AboutBoxFrm = nullptr;
    MainForm = nullptr;
    return result;
}
