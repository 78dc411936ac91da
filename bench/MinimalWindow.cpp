// The yardstick for start-up: the least a Qt Widgets program does to show one window, built the same
// way as the diary. It runs until it is told to end (SIGTERM).
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal"));
    window.resize(640, 480);
    window.show();
    return app.exec();
}
