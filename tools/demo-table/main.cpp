// quorvel-demo-table: our own simulated poker client. It shows a hold'em table
// that deals by itself, from the card bitmaps in the client folder next to
// its executable, and prints each change so a test can follow it:
//   seed: 1234
//   window: 0x2a00003
//   stage: none hand: 0
//   stage: pockets hand: 1 seat: 5 backs: 2,7,9 cards: Ah Kd
//   stage: flop hand: 1 seat: 5 backs: 2,7,9 cards: Ah Kd 7c 8s 9h
//   ... turn, river (seven cards), then "stage: none hand: 1" for the pause.
// Each line is flushed once the X server has the new picture (see --help).
// The Qt front end of the table; win32_main.cpp is the Windows one.
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "client_copy.h"
#include "dealer.h"
#include "deck_files.h"
#include "options.h"
#include "table_widget.h"
#include "x11_sync.h"

// Qt's X11 plugin connects to D-Bus, and libdbus keeps a buffer for the life
// of the process that LeakSanitizer would report at exit. Read only by
// sanitizer builds.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

int Fail(const std::string& message, int code) {
    std::fprintf(stderr, "quorvel-demo-table: %s\n", message.c_str());
    return code;
}

QtMessageHandler qtHandler = nullptr;

// Qt's messages as Qt writes them, but for its note that a session without a
// login (a virtual X server, a script) has no XDG_RUNTIME_DIR: the table
// needs no runtime folder, and a new user would take the note for a fault.
void QuietRuntimeDirNote(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    qtHandler(type, context, text);
}

} // namespace

int main(int argc, char** argv) {
    using namespace quorvel::demo;

    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    Options options;
    QString message;
    switch (ParseOptions(args, options, message)) {
    case ParseResult::Help:
        std::fputs(qPrintable(message), stdout);
        return 0;
    case ParseResult::Error:
        return Fail(message.toStdString() + " (see --help)", 2);
    case ParseResult::Run:
        break;
    }

    const std::string self = SelfExePath();
    if (self.empty()) return Fail("cannot read /proc/self/exe", 1);
    if (options.clientKind == kEmpirePoker && !PathNamesEmpire(self)) {
        if (std::getenv(kReexecVariable))
            return Fail("the copy at " + self + " is not in an EmpirePoker folder", 1);
        // Does not return when the copy starts.
        return Fail(ReexecFromEmpireCopy(self, argv), 1);
    }
    if (options.clientKind == kPartyPoker && PathNamesEmpire(self))
        std::fprintf(stderr,
                     "quorvel-demo-table: warning: %s names EMPIRE, so Quorvel will read "
                     "the EmpirePoker images\n",
                     self.c_str());

    // Cards must land on exact pixels: no scaling of the window.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qtHandler = qInstallMessageHandler(QuietRuntimeDirNote);
    QApplication app(argc, argv);
    QApplication::setApplicationName("quorvel-demo-table");

    const quorvel::ClientProfile& client = *quorvel::ProfileOfKind(options.clientKind);
    const std::string folder = FolderOf(self) + std::string(client.ImagesSubfolder) + "/";
    Deck deck;
    deck.fourColour = options.fourColour;
    std::string error;
    if (!LoadDeck(folder, client, deck, error))
        return Fail(error + " (" + MissingDeckAdvice(FolderOf(self)) + ")", 1);

    const DealerSettings settings = DealerSettingsOf(options, std::random_device{}());
    Dealer dealer(settings);
    Say("seed: " + std::to_string(settings.seed));

    TableWidget table(deck, client, options.playMoney);
    table.setWindowTitle(QString::fromStdString(TableTitle(options.playMoney)));

    QTimer timer;
    // A coarse timer would land on the same rounded milliseconds as a reader's
    // one-second timer, so every change would fall inside its reads.
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(options.stepMs);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (dealer.Finished()) {
            app.quit();
            return;
        }
        table.Show(dealer.Next());
        SyncWithDisplay();
        Say(StageLine(dealer.State()));
    });
    QObject::connect(&table, &TableWidget::firstPainted, [&] {
        SyncWithDisplay();
        Say(QString("window: 0x%1").arg(table.winId(), 0, 16).toStdString());
        Say(StageLine(dealer.State()));
        timer.start();
    });
    table.show();
    return app.exec();
}
