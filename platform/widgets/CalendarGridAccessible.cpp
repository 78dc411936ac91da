/*
 * Gives each calendar day grid a table interface whose children are created only when asked for. A
 * factory hands this table to objects of class QCalendarView. child() builds a
 * CalendarCellAccessible per index, registers it with QAccessible and keeps its id in m_cells,
 * which the destructor deletes. The cell asks the table for its date through dateOf() and its
 * spoken name through dayName(), while the table turns between child indexes and model coordinates
 * by adding or subtracting the header counts.
 */
#include "CalendarGridAccessible.h"

#include "MonthCalendar.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QTableView>

namespace {

// The grid's hidden headers still count in the numbering of Qt's focus events.
int HeaderColumns(const QAbstractItemView* grid) {
    const auto* table = qobject_cast<const QTableView*>(grid);
    return table != nullptr && table->verticalHeader() != nullptr ? 1 : 0;
}
// Gives 1 when the table has a header object, whether shown or hidden, and 0 otherwise, such as
// for a view that is not a QTableView.
int HeaderRows(const QAbstractItemView* grid) {
    const auto* table = qobject_cast<const QTableView*>(grid);
    return table != nullptr && table->horizontalHeader() != nullptr ? 1 : 0;
}

// Has no QObject of its own, so its window, text, rect and state all come from the parent table
// and its grid's model.
class CalendarCellAccessible : public QAccessibleInterface {
public:
    // `row` and `column` in the grid's model; -1 for a place of a hidden header.
    CalendarCellAccessible(const CalendarGridAccessible* table, int row, int column)
        : m_table(table), m_row(row), m_column(column) {}

    bool isValid() const override { return m_table->isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_table->window(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return const_cast<CalendarGridAccessible*>(m_table); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid() || m_row < 0 || m_column < 0)
            return {};
        const QDate date = m_table->dateOf(m_row, m_column);
        // A cell of the day-name row has no date and is read by the model's own display text.
        return date.isValid() ? m_table->dayName(date) : index().data(Qt::DisplayRole).toString();
    }

    QRect rect() const override {
        if (!isValid() || m_row < 0 || m_column < 0)
            return {};
        QAbstractItemView* grid = m_table->grid();
        const QRect cell = grid->visualRect(index());
        return QRect(grid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::Role role() const override {
        if (m_row < 0)
            return QAccessible::ColumnHeader;
        if (m_column < 0)
            return QAccessible::RowHeader;
        // A model cell without a date, such as a weekday name, is announced as a column header.
        return m_table->dateOf(m_row, m_column).isValid() ? QAccessible::Cell : QAccessible::ColumnHeader;
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid() || m_row < 0 || m_column < 0) {
            state.invisible = true;
            return state;
        }
        QAbstractItemView* grid = m_table->grid();
        // Non-date cells keep an empty state: not selectable, not focusable.
        if (!m_table->dateOf(m_row, m_column).isValid())
            return state;
        state.selectable = true;
        state.focusable = true;
        const QModelIndex at = index();
        state.selected = grid->selectionModel() != nullptr && grid->selectionModel()->isSelected(at);
        state.focused = grid->hasFocus() && grid->currentIndex() == at;
        return state;
    }

private:
    QModelIndex index() const { return m_table->grid()->model()->index(m_row, m_column); }

    const CalendarGridAccessible* m_table;
    int m_row;
    int m_column;
};

QAccessibleInterface* CalendarGrids(const QString& className, QObject* object) {
    // Returning nullptr for any other class leaves those objects to Qt's own interfaces.
    if (className != QLatin1String("QCalendarView"))
        return nullptr;
    auto* grid = qobject_cast<QAbstractItemView*>(object);
    return grid != nullptr ? new CalendarGridAccessible(grid) : nullptr;
}

} // namespace

CalendarGridAccessible::CalendarGridAccessible(QAbstractItemView* grid)
    : QAccessibleWidget(grid, QAccessible::Table) {}

CalendarGridAccessible::~CalendarGridAccessible() {
    // The cells were registered with QAccessible in child(), so they are deleted by the ids kept
    // there.
    for (const QAccessible::Id id : std::as_const(m_cells))
        QAccessible::deleteAccessibleInterface(id);
}

void CalendarGridAccessible::Install() {
    // The static's initialiser runs once, so further calls to Install() add no second factory.
    static const bool installed = [] {
        QAccessible::installFactory(&CalendarGrids);
        return true;
    }();
    (void)installed;
}

QAbstractItemView* CalendarGridAccessible::grid() const {
    return static_cast<QAbstractItemView*>(object());
}

QCalendarWidget* CalendarGridAccessible::calendar() const {
    // Walks up the parents to the nearest QCalendarWidget; null when the grid is outside one.
    for (QObject* up = object()->parent(); up != nullptr; up = up->parent())
        if (auto* calendar = qobject_cast<QCalendarWidget*>(up))
            return calendar;
    return nullptr;
}

int CalendarGridAccessible::childCount() const {
    const QAbstractItemModel* model = grid()->model();
    if (model == nullptr)
        return 0;
    // A 7 by 7 model with both headers gives 8 × 8 = 64 children.
    return (model->rowCount() + HeaderRows(grid())) * (model->columnCount() + HeaderColumns(grid()));
}

QAccessibleInterface* CalendarGridAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto known = m_cells.constFind(index); known != m_cells.constEnd())
        return QAccessible::accessibleInterface(*known);
    // With 8 columns, index 17 gives row 17/8 − 1 = 1 and column 17%8 − 1 = 0; indexes 0 to 7 give
    // row −1, the hidden header's places.
    const int columns = grid()->model()->columnCount() + HeaderColumns(grid());
    auto* cell = new CalendarCellAccessible(this, index / columns - HeaderRows(grid()),
                                            index % columns - HeaderColumns(grid()));
    // Kept so that the same index always gives the same registered interface, which indexOfChild()
    // finds again.
    m_cells.insert(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

int CalendarGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // Only the cells already made by child() are searched; any other interface gives −1.
    for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it)
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key();
    return -1;
}

QAccessibleInterface* CalendarGridAccessible::childAt(int x, int y) const {
    const QPoint at = grid()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = grid()->indexAt(at);
    if (!index.isValid())
        return nullptr;
    const int columns = grid()->model()->columnCount() + HeaderColumns(grid());
    // The reverse of child(): model cell (1, 0) with one header each way and 8 columns gives
    // (1+1)·8 + 0 + 1 = 17.
    return child((index.row() + HeaderRows(grid())) * columns + index.column() + HeaderColumns(grid()));
}

QString CalendarGridAccessible::text(QAccessible::Text t) const {
    // Only when the grid has no accessible name of its own: the shown month, as in "2026年11月".
    if (t == QAccessible::Name && grid()->accessibleName().isEmpty()) {
        if (const QCalendarWidget* shown = calendar())
            return QStringLiteral("%1年%2月").arg(shown->yearShown()).arg(shown->monthShown());
    }
    return QAccessibleWidget::text(t);
}

QDate CalendarGridAccessible::dateOf(int row, int column) const {
    const QCalendarWidget* shown = calendar();
    bool isNumber = false;
    // A cell whose text is no number, such as a weekday name, gives an invalid date.
    const int day = grid()->model()->index(row, column).data(Qt::DisplayRole).toInt(&isNumber);
    if (shown == nullptr || !isNumber)
        return {};
    // The grid's first week may end the month before and its last two begin the month after.
    const int rows = grid()->model()->rowCount();
    const QDate month(shown->yearShown(), shown->monthShown(), 1);
    // For November 2026 with 7 rows, row 1 is the first week; a 26 there gives 1 October plus 25
    // days, 26 October. A 3 in the last two rows gives 1 December plus 2 days, 3 December.
    if (row == rows - 6 && day > 7)
        return month.addMonths(-1).addDays(day - 1);
    if (row >= rows - 2 && day < 15)
        return month.addMonths(1).addDays(day - 1);
    return month.addDays(day - 1);
}

QString CalendarGridAccessible::dayName(QDate date) const {
    // Built once; the weekday is always Japanese, whatever the system's locale.
    static const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QString name = QStringLiteral("%1年%2月%3日 %4")
                       .arg(date.year())
                       .arg(date.month())
                       .arg(date.day())
                       .arg(japanese.dayName(date.dayOfWeek(), QLocale::LongFormat));
    const MonthCalendar* owner = nullptr;
    // Stops at the nearest MonthCalendar ancestor.
    for (QObject* up = object()->parent(); up != nullptr && owner == nullptr; up = up->parent())
        owner = qobject_cast<const MonthCalendar*>(up);
    // Without such an ancestor, only the date and weekday are read.
    if (owner != nullptr) {
        if (owner->isToday(date))
            name += QStringLiteral(" 今日");
        if (owner->isWritten(date))
            name += QStringLiteral(" 日記あり");
    }
    return name;
}
