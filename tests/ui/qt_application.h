#pragma once

#include <QApplication>
#include <QtGlobal>

namespace uitest {

// The one Qt application of a test program, made on first use. Tests run on the offscreen platform unless
// the environment chooses another (the end-to-end test runs under a real X server).
inline QApplication& QtApplication() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "aei-ui-test";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

}  // namespace uitest
