#pragma once
// The one widgets application object of a test program, on the offscreen platform: windows and
// charts are built and drawn without a display.
#include <QApplication>

inline QApplication& OffscreenApplication() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kestrune_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}
