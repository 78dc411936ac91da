#include "MonthCalendar.h"

#include "CalendarGridAccessible.h"
#include "Clock.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextCharFormat>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

const QLocale& japaneseLocale() {
    static const QLocale locale(QLocale::Japanese, QLocale::Japan);
    return locale;
}

QString todayLinkText(QDate today) {
    return QStringLiteral("今日: %1").arg(today.toString(QStringLiteral("yyyy/MM/dd")));
}

QTextCharFormat todayFormat() {
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setForeground(QColor(0xC0, 0x00, 0x00));
    format.setBackground(QColor(0xFF, 0xE0, 0xE0));
    return format;
}

// Written days are bold in the grid's own text; today's colours and the selection stay as they are.
QTextCharFormat boldFormat() {
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    return format;
}

// The grid shows the month and parts of the weeks before and after it: at most two weeks each way.
constexpr int kDaysShownAroundMonth = 14;

bool isKeyTheDialogUses(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

constexpr int kTodayCheckIntervalMs = 60 * 1000;

// A dotted frame inside the selected day while the day grid has the keyboard focus, as a focused
// control shows it; the grid's own painting looks the same with or without the focus. It lies over
// the grid's viewport and takes no input.
class FocusFrame : public QWidget {
public:
    explicit FocusFrame(QAbstractItemView* grid) : QWidget(grid->viewport()), m_grid(grid) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        grid->viewport()->installEventFilter(this);
        resize(grid->viewport()->size());
    }

    QRect frameRect() const {
        if (!m_grid->hasFocus() || m_grid->selectionModel() == nullptr)
            return {};
        const QModelIndexList selected = m_grid->selectionModel()->selectedIndexes();
        if (selected.isEmpty())
            return {};
        return m_grid->visualRect(selected.first()).adjusted(2, 2, -3, -3);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_grid->viewport() && event->type() == QEvent::Resize) {
            resize(m_grid->viewport()->size());
            raise();
        }
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        const QRect frame = frameRect();
        if (frame.isEmpty())
            return;
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::HighlightedText), 1, Qt::DotLine));
        painter.drawRect(frame);
    }

private:
    QAbstractItemView* m_grid;
};

} // namespace

struct MonthCalendar::Parts {
    QCalendarWidget* calendar = nullptr;
    QAbstractItemView* grid = nullptr; // the day grid; it holds the keyboard focus
    QWidget* focusFrame = nullptr;
    QLabel* todayLink = nullptr;
    QDate markedToday;
    MonthCalendar::BoldDayProvider boldDayProvider;
    QList<QDate> boldDays;
    // True only while a key press is being handled by the day grid: a selection change then is
    // the user's keyboard pick, while other changes (month scrolling, the program) are not.
    bool keyBeingDelivered = false;
};

MonthCalendar::MonthCalendar(QWidget* parent) : QWidget(parent), m_parts(new Parts) {
    setLocale(japaneseLocale());
    setAccessibleName(QStringLiteral("カレンダー"));
    CalendarGridAccessible::Install();

    auto* calendar = new QCalendarWidget(this);
    m_parts->calendar = calendar;
    calendar->setLocale(japaneseLocale());
    calendar->setFirstDayOfWeek(japaneseLocale().firstDayOfWeek());
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    calendar->setDateEditEnabled(false);
    calendar->setSelectionMode(QCalendarWidget::SingleSelection);
    calendar->setGridVisible(false);
    calendar->setAccessibleName(QStringLiteral("月カレンダー"));
    // The month arrows are pictures alone: without names a screen reader reads them as "button".
    if (auto* previous = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setAccessibleName(QStringLiteral("前の月"));
    if (auto* next = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_nextmonth")))
        next->setAccessibleName(QStringLiteral("次の月"));
    QTextCharFormat saturday = calendar->weekdayTextFormat(Qt::Saturday);
    saturday.setForeground(QColor(0x00, 0x40, 0xC0)); // Saturdays are blue on Japanese calendars
    calendar->setWeekdayTextFormat(Qt::Saturday, saturday);
    calendar->setSelectedDate(Clock::today());

    // The dialog gives the focus to this control; the day grid is what takes the keys.
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(calendar);

    m_parts->grid = calendar->findChild<QAbstractItemView*>();
    if (m_parts->grid) {
        m_parts->grid->installEventFilter(this);
        m_parts->focusFrame = new FocusFrame(m_parts->grid);
        connect(calendar, &QCalendarWidget::selectionChanged, m_parts->focusFrame,
                qOverload<>(&QWidget::update));
        connect(calendar, &QCalendarWidget::currentPageChanged, m_parts->focusFrame,
                qOverload<>(&QWidget::update));
    }

    auto* link = new QLabel(this);
    m_parts->todayLink = link;
    link->setCursor(Qt::PointingHandCursor);
    link->setTextFormat(Qt::PlainText);
    link->installEventFilter(this);
    QFont linkFont = link->font();
    linkFont.setBold(true);
    link->setFont(linkFont);

    auto* linkRow = new QHBoxLayout;
    linkRow->setContentsMargins(4, 0, 0, 0);
    linkRow->addWidget(link);
    linkRow->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(calendar, 1);
    column->addLayout(linkRow);

    connect(calendar, &QCalendarWidget::clicked, this, [this](QDate date) { emit picked(date); });
    connect(calendar, &QCalendarWidget::selectionChanged, this, &MonthCalendar::onSelectionChanged);
    connect(calendar, &QCalendarWidget::currentPageChanged, this, &MonthCalendar::refreshBoldDays);

    refreshToday();

    // The program may run past midnight: the mark and the link follow the date.
    auto* todayTimer = new QTimer(this);
    todayTimer->setInterval(kTodayCheckIntervalMs);
    connect(todayTimer, &QTimer::timeout, this, &MonthCalendar::refreshToday);
    todayTimer->start();
}

MonthCalendar::~MonthCalendar() {
    delete m_parts;
}

QDate MonthCalendar::selectedDate() const {
    return m_parts->calendar->selectedDate();
}

void MonthCalendar::setSelectedDate(QDate date) {
    if (!date.isValid())
        return;
    // A handler of picked() may set the selection back while a key is still being delivered.
    const bool keyBeingDelivered = m_parts->keyBeingDelivered;
    m_parts->keyBeingDelivered = false;
    m_parts->calendar->setSelectedDate(date);
    m_parts->calendar->setCurrentPage(date.year(), date.month());
    m_parts->keyBeingDelivered = keyBeingDelivered;
}

QCalendarWidget* MonthCalendar::calendarWidget() const {
    return m_parts->calendar;
}

QWidget* MonthCalendar::todayLink() const {
    return m_parts->todayLink;
}

void MonthCalendar::refreshToday() {
    const QDate today = Clock::today();
    if (today == m_parts->markedToday)
        return;
    const QDate previous = m_parts->markedToday;
    m_parts->markedToday = today;
    if (previous.isValid())
        applyFormat(previous);
    applyFormat(today);
    m_parts->todayLink->setText(todayLinkText(today));
    m_parts->todayLink->setAccessibleName(todayLinkText(today));
}

void MonthCalendar::setBoldDayProvider(BoldDayProvider provider) {
    m_parts->boldDayProvider = std::move(provider);
    refreshBoldDays();
}

void MonthCalendar::refreshBoldDays() {
    QList<QDate> bold;
    if (m_parts->boldDayProvider) {
        const QDate first(m_parts->calendar->yearShown(), m_parts->calendar->monthShown(), 1);
        bold = m_parts->boldDayProvider(first.addDays(-kDaysShownAroundMonth),
                                        first.addMonths(1).addDays(kDaysShownAroundMonth - 1));
    }
    const QList<QDate> previous = std::exchange(m_parts->boldDays, bold);
    for (const QDate date : previous)
        if (!bold.contains(date))
            applyFormat(date);
    for (const QDate date : bold)
        applyFormat(date);
}

bool MonthCalendar::isBold(QDate date) const {
    return m_parts->calendar->dateTextFormat(date).fontWeight() == QFont::Bold;
}

bool MonthCalendar::isWritten(QDate date) const {
    return m_parts->boldDays.contains(date);
}

bool MonthCalendar::isToday(QDate date) const {
    return date == m_parts->markedToday;
}

void MonthCalendar::applyFormat(QDate date) {
    QTextCharFormat format = date == m_parts->markedToday ? todayFormat() : QTextCharFormat();
    if (m_parts->boldDays.contains(date))
        format.merge(boldFormat());
    m_parts->calendar->setDateTextFormat(date, format);
}

void MonthCalendar::pickToday() {
    refreshToday();
    const QDate today = Clock::today();
    setSelectedDate(today);
    emit picked(today);
}

void MonthCalendar::onSelectionChanged() {
    if (!m_parts->keyBeingDelivered)
        return;
    // One pick per key press, even if a handler of picked() moves the selection again.
    m_parts->keyBeingDelivered = false;
    emit picked(selectedDate());
}

bool MonthCalendar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_parts->todayLink && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            m_parts->todayLink->rect().contains(mouse->position().toPoint())) {
            pickToday();
            return true;
        }
    }
    if (watched == m_parts->grid && event->type() == QEvent::KeyPress)
        return deliverKeyToGrid(event);
    if (watched == m_parts->grid && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_parts->focusFrame->update();
    return QWidget::eventFilter(watched, event);
}

// The day grid would take Enter for itself and sometimes Escape; the dialog needs both, so they
// are left ignored and the application passes them on to the parent widgets. Every other key is
// handed to the grid here, so that a selection change during its handling is known to be a
// keyboard pick. Returning true with the event's accepted state as the grid left it keeps the
// usual propagation of keys that the grid ignores.
bool MonthCalendar::deliverKeyToGrid(QEvent* event) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (isKeyTheDialogUses(key->key())) {
        key->ignore();
        return true;
    }
    // A handler of picked() may close the window and destroy this control meanwhile.
    const QPointer<MonthCalendar> alive(this);
    m_parts->keyBeingDelivered = true;
    static_cast<QObject*>(m_parts->grid)->event(event);
    if (alive)
        m_parts->keyBeingDelivered = false;
    return true;
}
