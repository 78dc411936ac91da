// The second yardstick for start-up: a plain Qt Widgets program with the widgets the diary window
// shows (a month calendar in the Japanese locale, a plain text box in the same Japanese font at the
// same size, the labels and buttons), Qt's Japanese catalogue loaded, the same window size. What the
// diary costs beyond it is the diary's own. It runs until it is told to end (SIGTERM).
#include <QApplication>
#include <QCalendarWidget>
#include <QFont>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTranslator>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTranslator translator;
    if (translator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&translator);
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);

    QWidget window;
    window.setWindowTitle(QStringLiteral("same widgets"));
    QFont face(QStringLiteral("IPAPGothic"));
    face.setPixelSize(12);
    window.setFont(face);

    auto* calendar = new QCalendarWidget(&window);
    calendar->setLocale(japanese);
    calendar->setFirstDayOfWeek(japanese.firstDayOfWeek());
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGeometry(10, 30, 185, 200);
    auto* today = new QLabel(QStringLiteral("今日: 2011/09/05"), &window);
    today->setGeometry(10, 232, 185, 14);

    auto* text = new QPlainTextEdit(&window);
    QFont body(QStringLiteral("IPAPGothic"));
    body.setPixelSize(16); // 12 points at 96 dots per inch, as the diary's text box
    text->setFont(body);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setGeometry(205, 28, 425, 440);

    const struct {
        const char* text;
        int x, y, w, h;
    } labels[] = {{"カレンダ：", 10, 12, 170, 14},
                  {"本文：", 205, 12, 90, 14},
                  {"情報：", 10, 260, 170, 16},
                  {"ファイルサイズ：0 バイト", 16, 280, 170, 16},
                  {"ファイル数：0", 16, 298, 170, 16}};
    for (const auto& l : labels)
        (new QLabel(QString::fromUtf8(l.text), &window))->setGeometry(l.x, l.y, l.w, l.h);
    const struct {
        const char* text;
        int x, y;
    } buttons[] = {{"削除(&D)", 10, 440}, {"保存(&S)", 100, 440}, {"クリア", 560, 4}};
    for (const auto& b : buttons)
        (new QPushButton(QString::fromUtf8(b.text), &window))->setGeometry(b.x, b.y, 80, 26);

    window.resize(640, 480);
    window.show();
    return app.exec();
}
