// A Qt plugin that the fault tests load into the real program (QT_QPA_GENERIC_PLUGINS names it,
// QT_PLUGIN_PATH finds it): it writes the text of every message box the program shows to the file
// given as the plugin's specification, one line each, so that a test can read what a box says.
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGenericPlugin>
#include <QMessageBox>

namespace {

class BoxLog : public QObject {
public:
    explicit BoxLog(const QString& path) : m_path(path) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                QFile file(m_path);
                if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
                    file.write(box->windowTitle().toUtf8() + '\t' + box->text().toUtf8() + '\n');
                }
            }
        }
        return false;
    }

private:
    QString m_path;
};

} // namespace

class BoxRecorderPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "BoxRecorder.json")
public:
    QObject* create(const QString&, const QString& specification) override {
        auto* log = new BoxLog(specification); // the application deletes what its plugins made
        QCoreApplication::instance()->installEventFilter(log);
        return log;
    }
};

#include "BoxRecorder.moc"
