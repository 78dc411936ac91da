// A Qt plugin that the fault tests load into the real program (QT_QPA_GENERIC_PLUGINS names it,
// QT_PLUGIN_PATH finds it), so that a test can read what the program shows. It appends to the file
// named by the plugin's parameter one line for every message box shown,
//     box<TAB>caption<TAB>text
// one for every top-level window hidden, with the texts of its labels, and one for each of its text
// boxes (a line break inside any text is written as backslash and n):
//     window<TAB>title<TAB>label<TAB>label...
//     text<TAB>title<TAB>text
// one for every top-level window shown, one whenever a label is seen with a new text, and one for
// every input method event (the text being composed and the text committed):
//     shown<TAB>title
//     label<TAB>window title<TAB>text
//     im<TAB>preedit<TAB>commit
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGenericPlugin>
#include <QHash>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace {

class BoxLog : public QObject {
public:
    explicit BoxLog(const QString& path) : m_path(path) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (auto* label = qobject_cast<QLabel*>(watched)) {
            QString& last = m_labels[label];
            if (label->text() != last) {
                last = label->text();
                write({"label", label->window()->windowTitle(), last});
            }
        }
        if (event->type() == QEvent::InputMethod) {
            const auto* im = static_cast<QInputMethodEvent*>(event);
            write({"im", im->preeditString(), im->commitString()});
        } else if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched))
                write({"box", box->windowTitle(), box->text()});
            else if (auto* window = qobject_cast<QWidget*>(watched); window != nullptr && window->isWindow())
                write({"shown", window->windowTitle()});
        } else if (event->type() == QEvent::Hide) {
            auto* window = qobject_cast<QWidget*>(watched);
            if (window != nullptr && window->isWindow() && qobject_cast<QMessageBox*>(window) == nullptr) {
                QStringList fields{"window", window->windowTitle()};
                for (const QLabel* label : window->findChildren<QLabel*>())
                    fields << label->text();
                write(fields);
                for (const QPlainTextEdit* edit : window->findChildren<QPlainTextEdit*>()) {
                    QString text = edit->document()->toRawText();
                    text.replace(QChar::ParagraphSeparator, QLatin1String("\\n"))
                        .replace(QChar::LineSeparator, QLatin1String("\\n"));
                    write({"text", window->windowTitle(), text});
                }
            }
        }
        return false;
    }

private:
    void write(const QStringList& fields) const {
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(
                fields.join(QLatin1Char('\t')).replace(QLatin1Char('\n'), QLatin1String("\\n")).toUtf8() +
                '\n');
    }

    QString m_path;
    QHash<const QLabel*, QString> m_labels; // the text last logged of each label
};

} // namespace

class BoxRecorderPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "BoxRecorder.json")
public:
    QObject* create(const QString&, const QString& logPath) override {
        auto* log = new BoxLog(logPath); // the application deletes what its plugins made
        QCoreApplication::instance()->installEventFilter(log);
        return log;
    }
};

#include "BoxRecorder.moc"
