/*
 * Builds and shows the notice that the shown day's file was changed or deleted elsewhere. TextFor
 * composes the message and, for non-empty replaced text, looks for a copy of that day holding it.
 * Show keeps one tooltip-styled label per text box, found again by object name, with a one-shot
 * timer child that hides it; Shown returns that label only while it is visible.
 */
#include "ChangeBalloon.h"

#include "DayCopy.h"
#include "DayFileStore.h"
#include "DayKeyDate.h"
#include "FileException.h"

#include <QLabel>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {
const char* const kObjectName = "hiyomicho-change-balloon";
} // namespace

namespace ChangeBalloon {

QString TextFor(const std::string& directory, const std::string& dayKey,
                const std::optional<std::string>& replaced, const std::optional<std::string>& now) {
    const QString file = QString::fromStdString(dayKey) + QStringLiteral(".txt");
    QString text =
        now ? QStringLiteral("%1 はほかのプログラムで変更されました。その本文を表示しています。").arg(file)
            : QStringLiteral("%1 はほかのプログラムで削除されました。").arg(file);
    // With no replaced text, or empty text, there is nothing a copy could hold, so the folder is
    // not scanned.
    if (!replaced || replaced->empty()) {
        return text;
    }
    // A sync tool that lost this window's save to another machine's keeps it in a copy of the day.
    const std::optional<int> key = DayKeyNumberOfFileName(dayKey + ".txt");
    std::vector<std::string> holding;
    // With the error_code overload, an unreadable folder yields no entries instead of throwing.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        if (!key || DayCopy::DayOfCopy(name) != key) {
            continue;
        }
        try {
            // A copy counts only when its whole content equals the replaced text; copies that
            // cannot be read are skipped by the catch below.
            if (DayFileStore(directory).Peek(name) == replaced) {
                holding.push_back(name);
            }
        } catch (const CFileException&) {
        }
    }
    // When several copies match, the last name in sorted order is the one named.
    std::sort(holding.begin(), holding.end());
    if (!holding.empty()) {
        text +=
            QStringLiteral("\n前の本文は %1 に残っています。").arg(QString::fromStdString(holding.back()));
    }
    return text;
}

QLabel* Shown(const QWidget* textBox) {
    auto* balloon =
        textBox != nullptr ? textBox->findChild<QLabel*>(QString::fromLatin1(kObjectName)) : nullptr;
    return balloon != nullptr && balloon->isVisible() ? balloon : nullptr;
}

void Show(QWidget* textBox, const QString& text, int seconds) {
    if (textBox == nullptr) {
        return;
    }
    auto* balloon = textBox->findChild<QLabel*>(QString::fromLatin1(kObjectName));
    // Built only once per text box; later calls reuse the label found above and just change its
    // text and place.
    if (balloon == nullptr) {
        // A window of its own, as a tooltip is, that is never activated.
        balloon = new QLabel(textBox, Qt::ToolTip | Qt::WindowDoesNotAcceptFocus);
        balloon->setObjectName(QString::fromLatin1(kObjectName));
        balloon->setAttribute(Qt::WA_ShowWithoutActivating);
        balloon->setFocusPolicy(Qt::NoFocus);
        balloon->setPalette(QToolTip::palette());
        balloon->setFont(QToolTip::font());
        balloon->setFrameStyle(QFrame::Box | QFrame::Plain);
        balloon->setMargin(6);
        balloon->setTextFormat(Qt::PlainText);
        auto* timer = new QTimer(balloon);
        timer->setObjectName(QStringLiteral("hide"));
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, balloon, &QWidget::hide);
    }
    balloon->setText(text);
    balloon->setAccessibleName(text);
    balloon->adjustSize();
    // Measured after adjustSize so the new text's width decides the top-right corner, kept 8
    // pixels below the top.
    const QPoint corner = textBox->mapToGlobal(QPoint(textBox->width() - balloon->width() - 24, 8));
    // A balloon wider than the text box is pushed right so its left edge stays at the box's left
    // edge.
    balloon->move(std::max(corner.x(), textBox->mapToGlobal(QPoint(0, 0)).x()), corner.y());
    balloon->show();
    // Restarting the single-shot timer replaces any earlier countdown, so the new text gets the
    // full time.
    balloon->findChild<QTimer*>(QStringLiteral("hide"))->start(seconds * 1000);
}

} // namespace ChangeBalloon
