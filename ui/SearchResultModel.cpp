/*
 * A flat list model over a DaySearch::Outcome, with one row per entry in its days, whether it is a
 * day's own file or a copy. data() builds a display string and serves typed values through custom
 * roles. Each row's match line comes from m_search.LineOfMatch the first time it is asked for and
 * is cached in m_lines by row number. setOutcome replaces the outcome and the cache inside a model
 * reset. m_search is held by reference, so the DaySearch must outlive the model.
 */
#include "SearchResultModel.h"

namespace {
constexpr std::size_t kLineWidth = 60; // characters of a line shown around the match

QString FromUtf16(const std::u16string& text) {
    // Copies the UTF-16 code units one for one, so the lengths match.
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}
} // namespace

SearchResultModel::SearchResultModel(const DaySearch& search, QObject* parent)
    : QAbstractListModel(parent), m_search(search) {}

void SearchResultModel::setOutcome(DaySearch::Outcome outcome, std::u16string foldedQuery) {
    // The reset tells views to drop every row. m_lines is cleared because its keys are row numbers
    // of the previous outcome.
    beginResetModel();
    m_outcome = std::move(outcome);
    m_foldedQuery = std::move(foldedQuery);
    m_lines.clear();
    endResetModel();
}

int SearchResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_outcome.days.size());
}

QDate SearchResultModel::dayAt(int row) const {
    // An out-of-range row gives an invalid QDate.
    if (row < 0 || row >= rowCount())
        return {};
    const CivilDate& date = m_outcome.days[static_cast<std::size_t>(row)].date;
    return QDate(date.year, date.month, date.day);
}

QString SearchResultModel::copyAt(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    // For the eye only: bytes that are no UTF-8 show as U+FFFD, and line breaks and other control
    // characters, which a name may hold, as well, so that a row stays one line.
    QString shown = QString::fromStdString(m_outcome.days[static_cast<std::size_t>(row)].copyName);
    for (QChar& c : shown) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QChar(0xFFFD);
    }
    return shown;
}

int SearchResultModel::rowOfDay(QDate day) const {
    for (int row = 0; row < rowCount(); ++row)
        if (dayAt(row) == day && m_outcome.days[static_cast<std::size_t>(row)].copyName.empty())
            return row;
    return -1;
}

QString SearchResultModel::CopyMark(const QString& copyName) {
    return QStringLiteral(" [コピー: %1]").arg(copyName);
}

QString SearchResultModel::DateText(QDate day) {
    static const QString kWeekdays = QStringLiteral("月火水木金土日");
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday) and indexes the string from 0, so Sunday, 7,
    // takes index 6.
    return day.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" (") +
           kWeekdays[day.dayOfWeek() - 1] + QStringLiteral(")");
}

SearchResultModel::RowLine SearchResultModel::lineAt(int row) const {
    // A cached row skips LineOfMatch.
    if (const auto it = m_lines.constFind(row); it != m_lines.constEnd())
        return *it;
    const DaySearch::Found& found = m_outcome.days[static_cast<std::size_t>(row)];
    // The row is not range-checked here, and data() checks it before calling.
    const MatchLine line = m_search.LineOfMatch(found, m_foldedQuery, kLineWidth);
    RowLine shown{FromUtf16(line.text), static_cast<int>(line.matchStart),
                  static_cast<int>(line.matchLength)};
    // m_lines is mutable, so this const accessor can fill the cache.
    m_lines.insert(row, shown);
    return shown;
}

QVariant SearchResultModel::data(const QModelIndex& index, int role) const {
    // An invalid index covers negative rows, so only the upper bound needs checking.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    // Screen readers get the same single string as the display: date, copy mark, then the line.
    case Qt::AccessibleTextRole: {
        const QString copy = copyAt(index.row());
        return DateText(dayAt(index.row())) + (copy.isEmpty() ? QString() : CopyMark(copy)) +
               QStringLiteral("  ") + lineAt(index.row()).text;
    }
    case kLineRole:
        return QVariant::fromValue(lineAt(index.row()));
    case kDayRole:
        return dayAt(index.row());
    case kCopyRole:
        return copyAt(index.row());
    case kCopyFileRole: {
        // Unlike kCopyRole, the bytes are left as listed, with no control-character replacement,
        // so the file can be opened by its exact name.
        const std::string& name = m_outcome.days[static_cast<std::size_t>(index.row())].copyName;
        return QByteArray(name.data(), static_cast<qsizetype>(name.size()));
    }
    default:
        return {};
    }
}
