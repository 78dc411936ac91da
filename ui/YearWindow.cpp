/*
 * Shows a year of small month calendars, with each day shaded by how much was written, a row of
 * figures below, and buttons for the previous and next year. ShowYear reads a YearRecord, destroys
 * and rebuilds every day cell, then calls ShowRecord to apply sizes and figures. FolderWatch
 * reports changed file names. They are applied to the record one by one, or the whole year is
 * re-read when the watch is lost. m_cells is a flat table of 12 × 31 slots, with null for dates a
 * month lacks. Hiding the owner by program hides this window too.
 */
#include "YearWindow.h"

#include "Clock.h"
#include "FolderWatch.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int kCellSize = 18;
constexpr int kGapToOwner = 8;

// The empty shade takes the palette's Base colour, so it follows the theme. The return after the
// switch covers values outside the enumerators.
QColor ShadeColor(YearRecord::Shade shade, const QPalette& palette) {
    switch (shade) {
    case YearRecord::Shade::None:
        return palette.color(QPalette::Base);
    case YearRecord::Shade::Little:
        return QColor(0xC8, 0xE6, 0xC9);
    case YearRecord::Shade::More:
        return QColor(0x66, 0xBB, 0x6A);
    case YearRecord::Shade::Much:
        return QColor(0x1B, 0x5E, 0x20);
    }
    return palette.color(QPalette::Base);
}

QString ShadeName(YearRecord::Shade shade) {
    switch (shade) {
    case YearRecord::Shade::None:
        return QStringLiteral("なし");
    case YearRecord::Shade::Little:
        return QStringLiteral("少し");
    case YearRecord::Shade::More:
        return QStringLiteral("多め");
    case YearRecord::Shade::Much:
        return QStringLiteral("たくさん");
    }
    return {};
}

// One day of the small calendars: its number on its shade, a frame when it is today.
class DayCell : public QAbstractButton {
public:
    // StrongFocus lets Tab and clicks focus a cell, which YearWindow::event needs to turn Enter
    // into a click on it.
    DayCell(QDate date, QWidget* parent) : QAbstractButton(parent), m_date(date) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setMinimumSize(kCellSize, kCellSize);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    QDate date() const { return m_date; }
    // The accessible name and the tooltip are the same text. Sizes above zero are grouped by the
    // Japanese locale, e.g. 1234 becomes "1,234", and zero or less reads as no record.
    void setSize(std::int64_t bytes) {
        m_shade = YearRecord::ShadeOfSize(bytes);
        const QString size = bytes > 0
                                 ? QStringLiteral("%1 バイト").arg(QLocale(QLocale::Japanese).toString(bytes))
                                 : QStringLiteral("記録なし");
        setAccessibleName(QStringLiteral("%1年%2月%3日 %4")
                              .arg(m_date.year())
                              .arg(m_date.month())
                              .arg(m_date.day())
                              .arg(size));
        setToolTip(accessibleName());
        // Repaint with the new shade.
        update();
    }
    QSize sizeHint() const override { return {kCellSize, kCellSize}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The one-pixel inset leaves a visible gap between cells, because their grid has no
        // spacing.
        const QRect box = rect().adjusted(1, 1, -1, -1);
        painter.fillRect(box, ShadeColor(m_shade, palette()));
        // The two darker shades get white digits.
        const bool dark = m_shade == YearRecord::Shade::Much || m_shade == YearRecord::Shade::More;
        painter.setPen(dark ? Qt::white : palette().color(QPalette::Text));
        QFont small = font();
        small.setPointSizeF(font().pointSizeF() * 0.8);
        painter.setFont(small);
        painter.drawText(box, Qt::AlignCenter, QString::number(m_date.day()));
        // Focus and today share one frame, and the focus colour wins when a cell is both.
        if (m_date == Clock::today() || hasFocus()) {
            QPen pen(hasFocus() ? palette().color(QPalette::Highlight) : QColor(0xD3, 0x2F, 0x2F));
            pen.setWidth(2);
            painter.setPen(pen);
            // Inset again so the 2-pixel pen stays inside the shaded box.
            painter.drawRect(box.adjusted(1, 1, -1, -1));
        }
    }

private:
    QDate m_date;
    YearRecord::Shade m_shade = YearRecord::Shade::None;
};

// A square of a shade with its name, for the legend.
QWidget* LegendEntry(YearRecord::Shade shade, QWidget* parent) {
    // The swatch is coloured through its Window role with auto-fill. The empty shade uses the
    // parent's palette, as the cells do.
    auto* entry = new QWidget(parent);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 8, 0);
    auto* swatch = new QLabel(entry);
    swatch->setFixedSize(12, 12);
    swatch->setAutoFillBackground(true);
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, ShadeColor(shade, parent->palette()));
    swatch->setPalette(palette);
    swatch->setFrameShape(QFrame::Box);
    row->addWidget(swatch);
    row->addWidget(new QLabel(ShadeName(shade), entry));
    return entry;
}
} // namespace

YearWindow::YearWindow(QWidget* owner, Host host) : QWidget(owner, Qt::Dialog), m_host(std::move(host)) {
    setWindowTitle(QStringLiteral("一年の記録"));
    setAccessibleName(QStringLiteral("一年の記録"));

    auto* previous = new QPushButton(QStringLiteral("◀ 前の年"), this);
    auto* next = new QPushButton(QStringLiteral("次の年 ▶"), this);
    // Without auto-default, a focused button does not take Enter, so Enter reaches event().
    previous->setAutoDefault(false);
    next->setAutoDefault(false);
    m_yearLabel = new QLabel(this);
    QFont yearFont = m_yearLabel->font();
    yearFont.setBold(true);
    yearFont.setPointSizeF(yearFont.pointSizeF() * 1.3);
    m_yearLabel->setFont(yearFont);
    m_yearLabel->setAlignment(Qt::AlignCenter);
    auto* top = new QHBoxLayout;
    top->addWidget(previous);
    top->addWidget(m_yearLabel, 1);
    top->addWidget(next);
    // Steps one year from the shown one, and ShowYear clamps the result.
    connect(previous, &QPushButton::clicked, this, [this] { ShowYear(year() - 1); });
    connect(next, &QPushButton::clicked, this, [this] { ShowYear(year() + 1); });

    auto* months = new QGridLayout;
    months->setSpacing(12);
    // One slot per possible day, so dayCell can look a cell up without knowing the year.
    m_cells.assign(12 * 31, nullptr);
    for (int month = 1; month <= 12; ++month) {
        auto* box = new QWidget(this);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto* name = new QLabel(QStringLiteral("%1月").arg(month), box);
        name->setAlignment(Qt::AlignCenter);
        column->addWidget(name);
        auto* grid = new QGridLayout;
        grid->setSpacing(0);
        // The weekday header starts on Sunday to match the offset computed in ShowYear.
        static const char16_t* const kWeekdays[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
        for (int w = 0; w < 7; ++w) {
            auto* label = new QLabel(QString::fromUtf16(kWeekdays[w]), box);
            label->setAlignment(Qt::AlignCenter);
            QFont small = label->font();
            small.setPointSizeF(small.pointSizeF() * 0.75);
            label->setFont(small);
            grid->addWidget(label, 0, w);
        }
        column->addLayout(grid);
        // Four months per row, e.g. month 5 lands in row 1, column 0.
        months->addWidget(box, (month - 1) / 4, (month - 1) % 4);
        // The inner grid is kept on its box, and ShowYear finds the box by the object name set
        // below and fills this grid.
        box->setProperty("grid", QVariant::fromValue(static_cast<void*>(grid)));
        box->setObjectName(QStringLiteral("month%1").arg(month));
    }

    m_figures = new QLabel(this);
    m_figures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* legend = new QHBoxLayout;
    legend->addWidget(new QLabel(QStringLiteral("書いた量:"), this));
    for (const YearRecord::Shade shade : {YearRecord::Shade::None, YearRecord::Shade::Little,
                                          YearRecord::Shade::More, YearRecord::Shade::Much}) {
        legend->addWidget(LegendEntry(shade, this));
    }
    legend->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addLayout(months, 1);
    column->addLayout(legend);
    column->addWidget(m_figures);

    // The callback receives the changed names and whether the watch was lost.
    m_watch =
        std::make_unique<FolderWatch>(m_host.directory, [this](const std::vector<std::string>& names,
                                                               bool lost) { FolderChanged(names, lost); });
    // The filter lets eventFilter follow the owner being hidden.
    if (owner != nullptr) {
        owner->installEventFilter(this);
    }
}

YearWindow::~YearWindow() = default;

void YearWindow::Present(int year) {
    ShowYear(year);
    // Placement happens once. adjustSize first gives the window its laid-out size, which
    // PlaceBesideOwner measures. Later calls leave the window where it is.
    if (!m_placed) {
        adjustSize();
        PlaceBesideOwner();
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
}

void YearWindow::ShowYear(int year) {
    const QDate today = Clock::today();
    // Clamping keeps the year within what QDate and the year buttons handle.
    year = std::clamp(year, 1, 9999);
    m_record = YearRecord::Read(m_host.directory, year, {today.year(), today.month(), today.day()});
    // The cells are made again for the year: the months start on other weekdays.
    for (QAbstractButton*& cell : m_cells) {
        // Deleting a widget also removes it from its layout. Every slot is reset, so days a new
        // year lacks stay null.
        delete cell;
        cell = nullptr;
    }
    for (int month = 1; month <= 12; ++month) {
        QWidget* box = findChild<QWidget*>(QStringLiteral("month%1").arg(month));
        auto* grid = static_cast<QGridLayout*>(box->property("grid").value<void*>());
        const QDate first(year, month, 1);
        // dayOfWeek gives 1 (Monday) to 7 (Sunday), and % 7 moves Sunday to column 0. For a month
        // starting on Wednesday, offset 3 puts day 1 at row 1, column 3, and day 5 (at = 7) at row
        // 2, column 0. Row 0 holds the header, hence the 1 +.
        const int offset = first.dayOfWeek() % 7; // Sunday first, as the Japanese calendar
        for (int day = 1; day <= first.daysInMonth(); ++day) {
            auto* cell = new DayCell(QDate(year, month, day), box);
            const int at = offset + day - 1;
            grid->addWidget(cell, 1 + at / 7, at % 7);
            // The date is captured by value, so the lambda does not depend on the cell pointer.
            connect(cell, &QAbstractButton::clicked, this, [this, date = cell->date()] {
                if (m_host.pickDay) {
                    m_host.pickDay(date);
                }
            });
            // Same slot formula as dayCell, e.g. 29 February goes to 31 + 28 = 59.
            m_cells[static_cast<std::size_t>((month - 1) * 31 + day - 1)] = cell;
        }
    }
    m_yearLabel->setText(QStringLiteral("%1年").arg(year));
    setWindowTitle(QStringLiteral("一年の記録 - %1年").arg(year));
    // Sizes are applied only after every cell of the year exists.
    ShowRecord();
}

void YearWindow::ShowRecord() {
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= 31; ++day) {
            // Null slots, such as 30 February, are skipped. Only DayCells are ever stored, so the
            // static cast holds.
            if (auto* cell = static_cast<DayCell*>(dayCell(month, day))) {
                cell->setSize(m_record.SizeOf(month, day));
            }
        }
    }
    m_figures->setText(figuresText());
}

QString YearWindow::figuresText() const {
    const QLocale japanese(QLocale::Japanese);
    return QStringLiteral("書いた日: %1日　書いた量: %2 バイト　最長の連続: %3日　今の連続: %4日")
        .arg(m_record.DaysWritten())
        .arg(japanese.toString(static_cast<qlonglong>(m_record.Bytes())))
        .arg(m_record.LongestRun())
        .arg(m_record.CurrentRun());
}

QAbstractButton* YearWindow::dayCell(int month, int day) const {
    // Out-of-range months or days give null, as do in-range dates the month lacks.
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        return nullptr;
    }
    return m_cells[static_cast<std::size_t>((month - 1) * 31 + day - 1)];
}

void YearWindow::FolderChanged(const std::vector<std::string>& names, bool lost) {
    // When the watch is lost, the whole year is read again and its cells rebuilt.
    if (lost) {
        ShowYear(year());
        return;
    }
    bool changed = false;
    for (const std::string& name : names) {
        // Update is called before the ||, so every name is applied even after one has already
        // changed the record.
        changed = m_record.Update(name) || changed;
    }
    if (changed) {
        ShowRecord();
    }
}

// Prefers the owner's right side, then its left, and finally the work area's right edge. It also
// lifts the window so its foot stays on screen. Example: with work right at 1919, owner right at
// 1500 and width 500, x = 1508 overflows (2008), so the window goes to the left.
void YearWindow::PlaceBesideOwner() {
    QWidget* owner = parentWidget();
    if (owner == nullptr) {
        return;
    }
    const QRect frame = owner->window()->frameGeometry();
    const QScreen* screen = owner->window()->screen();
    const QRect work = screen != nullptr ? screen->availableGeometry() : QRect();
    const int width = frameGeometry().width();
    QPoint at(frame.right() + kGapToOwner, frame.top());
    if (work.isValid() && at.x() + width > work.right()) {
        at.setX(frame.left() - kGapToOwner - width);
        if (at.x() < work.left()) {
            at.setX(std::max(work.left(), work.right() - width));
        }
    }
    // Its figures at the foot stay on the screen.
    if (work.isValid() && at.y() + frameGeometry().height() > work.bottom()) {
        // max keeps the top on screen when the window is taller than the work area.
        at.setY(std::max(work.top(), work.bottom() - frameGeometry().height()));
    }
    move(at);
}

bool YearWindow::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter clicks only a focused day cell, which picks that day. Other focus falls
            // through to the default handling.
            if (auto* cell = dynamic_cast<DayCell*>(focusWidget())) {
                cell->click();
                return true;
            }
        }
    }
    return QWidget::event(event);
}

bool YearWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only a hide made by the program, not a spontaneous one from the window system, hides this
    // window. Returning false still passes the event to the owner.
    if (watched == parentWidget() && event->type() == QEvent::Hide && !event->spontaneous()) {
        hide();
    }
    return false;
}
