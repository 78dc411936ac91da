#include "PlatformSetup.h"

#include "ModalBoxForward.h"
#include "MonthArrowStyle.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include <cstdlib>

namespace {
bool IsSet(const char* value) {
    return value != nullptr && *value != '\0';
}
// Qt reads a top-level window of a plain QWidget class as a "client" area (a filler to a screen
// reader): ours are windows, and those with an owner dialogs, named by their titles.
QAccessibleInterface* TopLevelWindows(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr || !widget->isWindow() ||
        className != QLatin1String(object->metaObject()->className())) {
        return nullptr;
    }
    const QMetaObject* nearestOfQt = object->metaObject();
    while (nearestOfQt != nullptr && !QByteArray(nearestOfQt->className()).startsWith('Q')) {
        nearestOfQt = nearestOfQt->superClass();
    }
    if (nearestOfQt != &QWidget::staticMetaObject) {
        return nullptr; // a dialog, message box or other class of Qt's: Qt knows it
    }
    const bool owned = widget->windowType() == Qt::Dialog || widget->windowType() == Qt::Tool;
    return new QAccessibleWidget(widget, owned ? QAccessible::Dialog : QAccessible::Window);
}

} // namespace

std::string PlatformPluginFor(const char* requested, const char* display, const char* waylandDisplay) {
    if (IsSet(requested)) {
        return {};
    }
    if (IsSet(display)) {
        // Qt tries them in order: the second where the first cannot connect.
        return "xcb;wayland";
    }
    if (IsSet(waylandDisplay)) {
        return "wayland";
    }
    return {};
}

void ChoosePlatformPlugin() {
    const std::string plugin = PlatformPluginFor(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                                 std::getenv("WAYLAND_DISPLAY"));
    if (!plugin.empty()) {
        ::setenv("QT_QPA_PLATFORM", plugin.c_str(), 1);
    }
}

void SetUpPlatform(QApplication& app) {
    // Parented to the application, so that it lives exactly as long.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    }
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // fontconfig knows no alias for the face; without this it would fall back to any sans face.
    QFont::insertSubstitution(QString::fromUtf8(kTemplateFontFace), QString::fromUtf8(kSubstituteFontFace));
    // Every window, box and menu in the templates' face: the desktop's default sans face shows
    // Japanese in a fixed-width fallback, beside the diary window's proportional one. Set without a
    // class name, it also replaces the fonts the desktop gives menus, tips and boxes of their own.
    QApplication::setFont(QFont(QString::fromUtf8(kTemplateFontFace), kTemplateFontPoints));
    QApplication::setStyle(new MonthArrowStyle);
    QApplication::setQuitOnLastWindowClosed(false);
    QAccessible::installFactory(&TopLevelWindows);
    new ModalBoxForward(&app);
}
