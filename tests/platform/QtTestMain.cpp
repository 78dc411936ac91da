// main() for the window tests: an off-screen Qt application prepared as the program prepares its
// own, and an application object whose display name captions the platform's boxes.
#include "CWinApp.h"
#include "PlatformSetup.h"

#include <QApplication>

#include <gtest/gtest.h>

// Qt and fontconfig keep caches for the life of the process and never free them; LeakSanitizer
// would report those at exit. Leaks of our own are found by the tests of the layers below.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "detect_leaks=0";
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    SetUpPlatform(qtApp);
    CWinApp app;
    app.m_pszAppName = "hiyomicho";
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
