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

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Figures in expectations use the point.
    std::setlocale(LC_NUMERIC, "C");
    quorvel::UseFontSubstitutes();
    return RUN_ALL_TESTS();
}
