// main() for the window tests: an off-screen Qt application prepared as the program prepares its
// own, and an application object whose display name captions the platform's boxes.
#include "CWinApp.h"
#include "PlatformSetup.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    SetUpPlatform(qtApp);
    CWinApp app;
    app.m_pszAppName = "hiyomicho";
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
