/*
 * A row, hidden at first, that Show fills with the written file's path and then reveals. Its two
 * buttons go through Open: to the file itself, or to its folder. Open uses the process-wide hook
 * when one is set and the desktop's URL opener otherwise, and reports a failure in a warning box
 * titled like the window.
 */
#include "ExportResultRow.h"

#include "MessageBox.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// A function-local static shared by every row; SetOpenerHook replaces it for all of them at once.
ExportResultRow::Opener& Hook() {
    static ExportResultRow::Opener hook;
    return hook;
}
} // namespace

ExportResultRow::ExportResultRow(QWidget* parent) : QWidget(parent) {
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Plain text, so a path that contains markup characters is shown as written.
    m_label->setTextFormat(Qt::PlainText);
    m_openFile = new QPushButton(QStringLiteral("ファイルを開く(&O)"), this);
    m_openFile->setAccessibleName(QStringLiteral("ファイルを開く"));
    m_openFolder = new QPushButton(QStringLiteral("フォルダーを開く(&D)"), this);
    m_openFolder->setAccessibleName(QStringLiteral("フォルダーを開く"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_openFile);
    buttons->addWidget(m_openFolder);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_label);
    column->addLayout(buttons);
    // Stays hidden until the first Show, which also makes text() empty until then.
    hide();
    connect(m_openFile, &QPushButton::clicked, this, [this] { Open(m_file); });
    // The folder is the file's absolute parent: for /home/u/out.pdf that is /home/u.
    connect(m_openFolder, &QPushButton::clicked, this, [this] { Open(QFileInfo(m_file).absolutePath()); });
}

void ExportResultRow::SetOpenerHook(Opener hook) {
    Hook() = std::move(hook);
}

void ExportResultRow::Show(const QString& file) {
    m_file = file;
    m_label->setText(QStringLiteral("書き出しました: ") + file);
    // The accessible name follows the label, so a screen reader reads the path as well.
    m_label->setAccessibleName(m_label->text());
    show();
}

QString ExportResultRow::text() const {
    // Empty while the row is hidden relative to its parent, even if Show has set a label before.
    return isVisibleTo(parentWidget()) ? m_label->text() : QString();
}

void ExportResultRow::Open(const QString& path) {
    // With a hook set, its return value alone decides success, and the desktop is not asked.
    const bool opened = Hook() ? Hook()(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened) {
        MessageBox(this, QStringLiteral("開けませんでした: ") + path, window()->windowTitle(),
                   MB_OK | MB_ICONWARNING);
    }
}
