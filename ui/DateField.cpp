/*
 * Parses typed dates and keeps a date field's last good date. Read turns text into a Reading: a
 * date, a problem message, or neither while the text could still grow. Typing reads with complete
 * false, finishing with true; only a valid reading replaces m_date and emits dateChanged, and
 * SetProblem emits only on change. setDate, Step and Pick all clamp into m_first..m_last through
 * setDate. One event filter serves the line edit and the lazily built calendar pop-up.
 */
#include "DateField.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

namespace {

const QString kFormat = QStringLiteral("yyyy/MM/dd");

QString Shown(QDate date) {
    return date.toString(kFormat);
}

bool IsSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.');
}

} // namespace

DateField::Reading DateField::Read(const QString& typed, QDate first, QDate last, bool complete) {
    // Full-width digits and slashes (from an input method) read as their half-width selves.
    const QString text = typed.normalized(QString::NormalizationForm_KC).trimmed();
    const QString example = QStringLiteral("日付は 2026/11/01 か 20261101 の形で入力してください");
    if (text.isEmpty()) {
        // Empty text is a problem only once finished; while typing it gets no message.
        return {{}, complete ? example : QString()};
    }
    // Splits on any separator into digit runs: "2026/11/0" gives "2026", "11", "0".
    QList<QString> parts{QString()};
    for (const QChar c : text) {
        if (IsSeparator(c)) {
            parts.append(QString());
        } else if (c.isDigit() && c.unicode() < 0x80) {
            parts.last().append(c);
        } else {
            return {{}, example};
        }
    }
    // An eight-digit run is read as yyyyMMdd: "20261101" becomes "2026", "11", "01".
    if (parts.size() == 1 && parts[0].size() == 8) {
        parts = {parts[0].left(4), parts[0].mid(4, 2), parts[0].mid(6, 2)};
    } else if (parts.size() == 1 && parts[0].size() > 8) {
        return {{}, example};
    }
    // Text that may still grow into a date has no verdict until it is finished.
    const bool growing = parts.size() < 3 || parts[2].isEmpty();
    const bool tooLong = parts.size() > 3 || parts[0].size() > 4 ||
                         (parts.size() > 1 && parts[1].size() > 2) ||
                         (parts.size() > 2 && parts[2].size() > 2);
    // An empty year or month between separators, as in "/11/01" or "2026//01", is a hole and
    // refused at once.
    const bool hole = (parts.size() > 1 && parts[0].isEmpty()) || (parts.size() > 2 && parts[1].isEmpty());
    if (tooLong || hole) {
        return {{}, example};
    }
    // A two-digit month is checked even before the day is typed, so "2026/13" is refused while
    // still growing.
    if (parts.size() > 1 && parts[1].size() == 2 && (parts[1].toInt() < 1 || parts[1].toInt() > 12)) {
        return {{}, QStringLiteral("%1月はありません").arg(parts[1].toInt())};
    }
    if (growing) {
        return {{}, complete ? example : QString()};
    }
    // A short year such as "26/11/01" gets its own message rather than the general example.
    if (parts[0].size() != 4) {
        return {{}, QStringLiteral("年は4桁で入力してください (2026/11/01)")};
    }
    const QDate date(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    if (!date.isValid()) {
        // "2026/11/0" may still become 2026/11/01: a one-digit day is judged only when finished.
        if (parts[2].size() < 2 && !complete) {
            // Neither date nor problem: the field keeps its date and shows no message until the
            // day is finished.
            return {};
        }
        return {{},
                QStringLiteral("%1年%2月%3日という日はありません")
                    .arg(parts[0].toInt())
                    .arg(parts[1].toInt())
                    .arg(parts[2].toInt())};
    }
    // A real date outside the range is refused with the range in the message, and m_date is not
    // changed.
    if (date < first || date > last) {
        return {{}, QStringLiteral("%1 から %2 までの日付を入力してください").arg(Shown(first), Shown(last))};
    }
    return {date, {}};
}

DateField::DateField(QDate date, QWidget* parent) : QWidget(parent), m_date(date) {
    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(kFormat);
    m_edit->installEventFilter(this);
    // Wide enough for the longest date and a little more, not the whole row.
    m_edit->setMinimumWidth(m_edit->fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00")) + 24);
    m_button = new QToolButton(this);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus); // Alt+Down and F4 open it from the keyboard
    m_button->setAccessibleName(QStringLiteral("カレンダーを開く"));
    m_button->setToolTip(QStringLiteral("カレンダーを開く (Alt+↓, F4)"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(m_edit, 1);
    row->addWidget(m_button);
    setFocusProxy(m_edit);
    // Focus given to the widget passes to the line edit through the focus proxy.
    setFocusPolicy(Qt::StrongFocus);
    ShowDate();

    // textEdited fires only for the user's typing, not for ShowDate's setText, so reformatting
    // does not re-read the text.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { TextEdited(false); });
    connect(m_edit, &QLineEdit::editingFinished, this, [this] { TextEdited(true); });
    connect(m_button, &QToolButton::clicked, this, [this] { showCalendar(); });
}

QString DateField::text() const {
    return m_edit->text();
}

// An invalid date is ignored; any other is clamped into the range, shown in the field, clears the
// problem, and signals only when it differs.
void DateField::setDate(QDate date) {
    if (!date.isValid()) {
        return;
    }
    date = std::clamp(date, m_first, m_last);
    const bool changed = date != m_date;
    m_date = date;
    ShowDate();
    SetProblem({});
    if (changed) {
        emit dateChanged(m_date);
    }
}

// When the current date falls outside the new range it is moved to the nearest end through
// setDate, which emits dateChanged.
void DateField::setDateRange(QDate first, QDate last) {
    m_first = first;
    m_last = last;
    if (m_date < first || m_date > last) {
        setDate(std::clamp(m_date, first, last));
    }
}

void DateField::ShowDate() {
    m_edit->setText(Shown(m_date));
}

void DateField::TextEdited(bool complete) {
    const Reading reading = Read(m_edit->text(), m_first, m_last, complete);
    SetProblem(reading.problem);
    // An unreadable or out-of-range text leaves m_date as the last good date.
    if (!reading.date.isValid()) {
        return;
    }
    const bool changed = reading.date != m_date;
    m_date = reading.date;
    if (complete) {
        ShowDate(); // 20261101 reads back as 2026/11/01 once finished
    }
    if (changed) {
        emit dateChanged(m_date);
    }
}

void DateField::SetProblem(const QString& problem) {
    // Unchanged problems emit nothing, so repeated keystrokes with the same verdict do not repeat
    // the signal or the accessible description.
    if (problem == m_problem) {
        return;
    }
    m_problem = problem;
    m_edit->setAccessibleDescription(problem);
    emit problemChanged(problem);
}

void DateField::Step(int days, int months) {
    // Months are added before days. Qt ends a month step on the last day of a shorter month:
    // 2026/01/31 with Page Up gives 2026/02/28.
    setDate(m_date.addMonths(months).addDays(days));
    m_edit->selectAll();
}

bool DateField::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
    // Keys not handled here return false so the line edit still gets ordinary editing keys.
    if (watched == m_edit) {
        if ((key->key() == Qt::Key_Down && mods == Qt::AltModifier) ||
            (key->key() == Qt::Key_F4 && mods == Qt::NoModifier)) {
            showCalendar();
            return true;
        }
        if (mods == Qt::NoModifier) {
            switch (key->key()) {
            case Qt::Key_Up:
                Step(1, 0);
                return true;
            case Qt::Key_Down:
                Step(-1, 0);
                return true;
            case Qt::Key_PageUp:
                Step(0, 1);
                return true;
            case Qt::Key_PageDown:
                Step(0, -1);
                return true;
            default:
                break;
            }
        }
        return false;
    }
    // Other watched objects are the pop-up and the calendar with its children; the closing keys
    // count only while the pop-up is shown.
    if (m_popup != nullptr && m_popup->isVisible()) {
        if (key->key() == Qt::Key_Escape || (key->key() == Qt::Key_F4 && mods == Qt::NoModifier) ||
            (key->key() == Qt::Key_Up && mods == Qt::AltModifier)) {
            m_popup->hide();
            m_edit->setFocus(Qt::PopupFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCalendarWidget* DateField::openCalendar() const {
    // Null while the pop-up is hidden, even after it has been built once.
    return m_popup != nullptr && m_popup->isVisible() ? m_calendar : nullptr;
}

void DateField::showCalendar() {
    // The pop-up and calendar are built once; range and selection are refreshed on every opening.
    if (m_popup == nullptr) {
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setFrameShape(QFrame::StyledPanel);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
        m_calendar->setFirstDayOfWeek(Qt::Sunday);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        m_calendar->setAccessibleName(QStringLiteral("カレンダー"));
        auto* layout = new QHBoxLayout(m_popup);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(m_calendar);
        m_popup->installEventFilter(this);
        m_calendar->installEventFilter(this);
        // The filter also goes on the calendar's inner widgets because the focused one, not the
        // calendar itself, receives the key presses.
        for (QWidget* child : m_calendar->findChildren<QWidget*>()) {
            child->installEventFilter(this);
        }
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate date) { Pick(date); });
        connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate date) { Pick(date); });
    }
    m_calendar->setDateRange(m_first, m_last);
    m_calendar->setSelectedDate(m_date);
    m_popup->adjustSize();
    // Below the field, or above it where the screen ends.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Example: available bottom 1040, field bottom 1000, pop-up 220 high; 1220 passes the
        // bottom, so the pop-up opens above the field's top instead.
        if (at.y() + m_popup->height() > area.bottom()) {
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        }
        // The max keeps the clamp's bounds ordered when the pop-up is wider than the screen.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

// Hides the pop-up first, then sets the picked date (clamped by setDate) and returns the focus
// with the text selected for retyping.
void DateField::Pick(QDate date) {
    m_popup->hide();
    setDate(date);
    m_edit->setFocus(Qt::PopupFocusReason);
    m_edit->selectAll();
}
