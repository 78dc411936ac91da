#include "PlatformSetup.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void SetUpPlatform(QApplication& app) {
    // Parented to the application, so that it lives exactly as long.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    }
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // fontconfig knows no alias for the face; without this it would fall back to any sans face.
    QFont::insertSubstitution(QString::fromUtf8(kTemplateFontFace), QString::fromUtf8(kSubstituteFontFace));
    QApplication::setQuitOnLastWindowClosed(false);
}
