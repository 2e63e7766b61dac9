// One QApplication for all tests; headless unless a platform is chosen.
#include <QApplication>
#include <clocale>
#include <gtest/gtest.h>

#include "desktop.h"

// Qt's X11 plugin connects to D-Bus, and libdbus keeps a buffer for the life
// of the process that LeakSanitizer would report at exit. Read only by
// sanitizer builds.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

QtMessageHandler qtHandler = nullptr;

// Qt's messages as Qt writes them, but for its note that a session without a
// login has no XDG_RUNTIME_DIR, which every test run would otherwise print.
void QuietRuntimeDirNote(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    qtHandler(type, context, text);
}

} // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qtHandler = qInstallMessageHandler(QuietRuntimeDirNote);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Figures in expectations use the point.
    std::setlocale(LC_NUMERIC, "C");
    quorvel::UseFontSubstitutes();
    return RUN_ALL_TESTS();
}
