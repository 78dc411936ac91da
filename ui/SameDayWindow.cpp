/*
 * Shows one month and day across every year that has an entry for it, with the chosen entry's
 * whole text below the list. Follow rebuilds the entries and the list from SameDayOfYears, using a
 * folder listing that FolderWatch keeps current through FolderChanged. While the window is
 * visible, Follow runs again when the calendar's selection changes, when the window is activated,
 * and when a watched change touches the shown day. A change of the list's row shows that entry's
 * text. Enter or a double-click hands the entry's date to the host's pickDay, and a
 * non-spontaneous hide of the owner hides this window too.
 */
#include "SameDayWindow.h"

#include "Clock.h"
#include "DiaryLayout.h"
#include "FolderWatch.h"
#include "TextCodec.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace {
// The first size. PlaceBesideOwner also uses kWidth to decide which side of the owner the window
// fits on.
constexpr int kWidth = 460;
constexpr int kHeight = 520;
constexpr int kGapToOwner = 8;
// A row shows at most three lines of an entry, each cut at 60 characters.
constexpr int kFirstLines = 3;
constexpr int kFirstLineChars = 60;

// An unreadable entry shows this placeholder both in its row and in the text box below.
QString TextOf(const YearOfDay& entry) {
    if (!entry.readable) {
        return QStringLiteral("(ファイルを読めません)");
    }
    // The face has 〓, the printer's mark for a character that cannot be set.
    return DiaryLayout::DayText(entry.bytes, QChar(0x3013));
}

// The first lines, each cut to what a row shows.
QString FirstLines(const QString& text) {
    // Splits on newlines and on the Unicode line and paragraph separators. Trailing blank lines
    // are then dropped, so "a\n\n" ends as just "a", and an empty text gives no lines and an empty
    // result.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("[\\x{2028}\\x{2029}\\n]")));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) {
        lines.removeLast();
    }
    // Whether more lines exist is decided before the cut. With five lines, three stay, and the
    // third ends in " …".
    const bool more = lines.size() > kFirstLines;
    lines = lines.mid(0, kFirstLines);
    for (QString& line : lines) {
        // A line of 100 characters becomes its first 60 plus "…".
        if (line.size() > kFirstLineChars) {
            line = line.left(kFirstLineChars) + QStringLiteral("…");
        }
    }
    if (more) {
        lines.last() += QStringLiteral(" …");
    }
    return lines.join(u'\n');
}
// An entry: its heading in bold over its first lines, with room between entries.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kPadding = 4;

    // The item's text is cleared before drawControl, so the style draws only the background and
    // selection. The text is then drawn by hand in two parts: the heading (up to the first
    // newline) and the rest.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString text = item.text;
        item.text.clear();
        const QStyle* style = item.widget != nullptr ? item.widget->style() : nullptr;
        if (style != nullptr) {
            style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        }
        painter->save();
        const bool selected = (item.state & QStyle::State_Selected) != 0;
        painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        QRect area = item.rect.adjusted(kPadding * 2, kPadding, -kPadding * 2, -kPadding);
        QFont bold = item.font;
        bold.setBold(true);
        painter->setFont(bold);
        // The face has no bold of its own on every desktop: the heading has its own colour too.
        if (!selected) {
            painter->setPen(item.palette.color(QPalette::Link));
        }
        painter->drawText(area, Qt::AlignLeft | Qt::AlignTop, text.section(u'\n', 0, 0));
        painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // The body starts below the bold heading's height plus half the padding, that is 2 pixels.
        area.setTop(area.top() + QFontMetrics(bold).height() + kPadding / 2);
        QFont plain = item.font;
        plain.setBold(false);
        painter->setFont(plain);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignTop, text.section(u'\n', 1));
        painter->restore();
    }

    // The height is the number of lines times the font's height plus 14 pixels. A heading over
    // three lines gives 4 × height + 14.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString text = index.data(Qt::DisplayRole).toString();
        const int lines = static_cast<int>(text.count(u'\n')) + 1;
        const QFontMetrics metrics(option.font);
        return {option.rect.width(), lines * metrics.height() + kPadding * 3 + kPadding / 2};
    }
};
} // namespace

// The list and the owner are both filtered in eventFilter: the list for Enter and Escape, the
// owner for its hide. Calendar changes are followed only while the window is visible; a hidden
// window is read again by Present.
SameDayWindow::SameDayWindow(QWidget* owner, Host host)
    : QWidget(owner, Qt::Dialog), m_host(std::move(host)) {
    setWindowTitle(QStringLiteral("この日の記録"));
    setAccessibleName(QStringLiteral("この日の記録"));
    resize(kWidth, kHeight);

    m_title = new QLabel(this);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setItemDelegate(new EntryDelegate(m_list));
    m_list->setAlternatingRowColors(true);
    m_list->setAccessibleName(QStringLiteral("この日の各年"));
    m_list->installEventFilter(this);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setAccessibleName(QStringLiteral("選んだ年の本文"));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_list);
    split->addWidget(m_text);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_title);
    column->addWidget(split, 1);

    connect(m_list, &QListWidget::currentRowChanged, this, [this] { ShowCurrentText(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { PickCurrent(); });
    if (m_host.calendar != nullptr) {
        connect(m_host.calendar, &QCalendarWidget::selectionChanged, this, [this] {
            if (isVisible()) {
                Follow();
            }
        });
    }
    m_watch =
        std::make_unique<FolderWatch>(m_host.directory, [this](const std::vector<std::string>& names,
                                                               bool lost) { FolderChanged(names, lost); });
    if (owner != nullptr) {
        owner->installEventFilter(this);
    }
}

SameDayWindow::~SameDayWindow() = default;

// Until Follow has made the first listing there is nothing to keep up to date. When the watch lost
// events or no longer watches, the whole folder is listed again and the shown day counts as
// changed.
void SameDayWindow::FolderChanged(const std::vector<std::string>& names, bool lost) {
    if (!m_listed) {
        return; // listed at the first showing
    }
    bool shownDayChanged = lost;
    if (lost || !m_watch->Watching()) {
        m_listed = ListedDayFiles::List(m_host.directory);
    } else {
        for (const std::string& name : names) {
            struct stat info {};
            const bool there = ::stat((m_host.directory + "/" + name).c_str(), &info) == 0;
            if (m_listed->Update(name, there)) {
                // Characters 2 to 5 of the name are read as month × 100 + day, so 13 December
                // compares as 1213. 229 always counts, because a 28 February in a common year also
                // shows 29 February.
                const int monthDay = std::stoi(name.substr(2, 4));
                shownDayChanged =
                    shownDayChanged || monthDay == m_day.month() * 100 + m_day.day() || monthDay == 229;
            }
        }
    }
    if (shownDayChanged && isVisible()) {
        Follow();
    }
}

// Only the year numbers are compared: 2024-12-31 seen on 2025-01-01 is "1年前", and a later year
// gives "%1年後".
QString SameDayWindow::EntryHeading(CivilDate date, QDate today) {
    const int years = today.year() - date.year;
    const QString ago = years == 0  ? QStringLiteral("今年")
                        : years > 0 ? QStringLiteral("%1年前").arg(years)
                                    : QStringLiteral("%1年後").arg(-years);
    return DiaryLayout::DayHeading(date) + QStringLiteral("・") + ago;
}

QString SameDayWindow::titleText() const {
    return m_title->text();
}

// The window is placed only on its first showing, so a window the person moved stays where it is.
// The entries are read again on every call.
void SameDayWindow::Present() {
    if (!m_placed) {
        PlaceBesideOwner();
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
    Follow();
    m_list->setFocus(Qt::OtherFocusReason);
}

// Without a calendar the day is today. The current row's date is taken before m_entries is
// replaced, so the same year stays selected after a reread; if it is gone, the first row is
// chosen.
void SameDayWindow::Follow() {
    const QDate day = m_host.calendar != nullptr ? m_host.calendar->selectedDate() : Clock::today();
    const QDate today = Clock::today();
    const CivilDate previous = m_list->currentRow() >= 0 && m_list->currentRow() < int(m_entries.size())
                                   ? m_entries[static_cast<std::size_t>(m_list->currentRow())].date
                                   : CivilDate{};
    m_day = day;
    // Without a watch the listing could go stale: then every name of the day is asked for.
    if (!m_listed && m_watch->Watching()) {
        m_listed = ListedDayFiles::List(m_host.directory);
    }
    m_entries = SameDayOfYears(m_host.directory, {day.year(), day.month(), day.day()}, today.year(),
                               m_listed ? &*m_listed : nullptr);

    // In a common year, 28 February also gathers the 29 February entries, and the title says so.
    const bool leapDaysBeside = day.month() == 2 && day.day() == 28 && !QDate::isLeapYear(day.year());
    QString title = QStringLiteral("%1月%2日の記録").arg(day.month()).arg(day.day());
    if (leapDaysBeside) {
        title += QStringLiteral(" (2月29日も)");
    }
    title += m_entries.empty() ? QStringLiteral(": どの年にもありません")
                               : QStringLiteral(": %1 年分").arg(m_entries.size());
    m_title->setText(title);

    m_list->clear();
    int current = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const YearOfDay& entry = m_entries[i];
        const QString heading = EntryHeading(entry.date, today);
        // The delegate splits this text at its first newline into the heading and the first lines.
        // UserRole keeps the date for PickCurrent.
        auto* item = new QListWidgetItem(heading + u'\n' + FirstLines(TextOf(entry)), m_list);
        item->setData(Qt::AccessibleTextRole, heading);
        item->setData(Qt::UserRole, QDate(entry.date.year, entry.date.month, entry.date.day));
        if (entry.date == previous) {
            current = static_cast<int>(i);
        }
    }
    // Setting the row emits currentRowChanged, which shows the text. The direct call after it
    // still clears the text box when the list is empty.
    if (m_list->count() > 0) {
        m_list->setCurrentRow(current);
    }
    ShowCurrentText();
}

void SameDayWindow::ShowCurrentText() {
    const int row = m_list->currentRow();
    if (row < 0 || row >= static_cast<int>(m_entries.size())) {
        m_text->clear();
        return;
    }
    m_text->setPlainText(TextOf(m_entries[static_cast<std::size_t>(row)]));
}

// pickDay may show a box and change the calendar's selection, which rebuilds the list through
// Follow. Afterwards the window takes the keyboard back, and the row is set again if it still
// exists. The pick's result is returned either way.
bool SameDayWindow::PickCurrent() {
    const QListWidgetItem* item = m_list->currentItem();
    const QDate day = item != nullptr ? item->data(Qt::UserRole).toDate() : QDate();
    if (!day.isValid() || !m_host.pickDay) {
        return false;
    }
    const int row = m_list->currentRow();
    // The pick may ask about unsaved edits; the keyboard comes back here afterwards.
    const bool picked = m_host.pickDay(day);
    if (isVisible()) {
        activateWindow();
        if (row >= 0 && row < m_list->count()) {
            m_list->setCurrentRow(row);
        }
        m_list->setFocus(Qt::OtherFocusReason);
    }
    return picked;
}

// The window goes right of the owner's frame with an 8-pixel gap. If it would pass the screen's
// available area, it goes to the left side; if that passes the left edge, it sits at the right
// edge, but never left of the area. With the area 0–1919 and the frame's right at 1700, the window
// cannot fit at 1708, so it moves left of the owner.
void SameDayWindow::PlaceBesideOwner() {
    QWidget* owner = parentWidget();
    if (owner == nullptr) {
        return;
    }
    const QRect frame = owner->window()->frameGeometry();
    const QScreen* screen = owner->window()->screen();
    const QRect work = screen != nullptr ? screen->availableGeometry() : QRect();
    QPoint at(frame.right() + kGapToOwner, frame.top());
    if (work.isValid() && at.x() + kWidth > work.right()) {
        at.setX(frame.left() - kGapToOwner - kWidth);
        if (at.x() < work.left()) {
            at.setX(std::max(work.left(), work.right() - kWidth));
        }
    }
    move(at);
}

// Escape closes the window wherever the focus is inside it. Activation reads the entries again.
bool SameDayWindow::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (event->type() == QEvent::WindowActivate && isVisible()) {
        Follow(); // a day may have been written meanwhile
    }
    return QWidget::event(event);
}

// Only the owner's non-spontaneous hide, one the program made, hides this window. The event is
// still passed on to the owner.
bool SameDayWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Hide && !event->spontaneous()) {
            hide();
        }
        return false;
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter with Ctrl, Alt or Shift is left to the list; plain Return or Enter picks and is
        // consumed.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) == 0) {
            PickCurrent();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return false;
}
