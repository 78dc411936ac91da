#pragma once
// The days a search found, one row each, and a row for each copy of a day that another program or
// an earlier save kept (marked with the copy's file name): the date as "yyyy/mm/dd (曜)" and the
// line of the first match, cut around it. Lines are made only for the rows that are shown.
#include "DaySearch.h"

#include <QAbstractListModel>
#include <QDate>
#include <QHash>

#include <string>

class SearchResultModel : public QAbstractListModel {
public:
    // Role of the row's line (MatchLine, as a QVariant of RowLine) and of its day (QDate).
    static constexpr int kLineRole = Qt::UserRole + 1;
    static constexpr int kDayRole = Qt::UserRole + 2;
    // Role of the copy's file name as shown (QString); empty for a day's own file.
    static constexpr int kCopyRole = Qt::UserRole + 3;
    // Role of the copy's file name as listed (QByteArray, its bytes unchanged): the name to open.
    static constexpr int kCopyFileRole = Qt::UserRole + 4;

    struct RowLine {
        QString text;
        int matchStart = 0;
        int matchLength = 0;
    };

    explicit SearchResultModel(const DaySearch& search, QObject* parent = nullptr);

    // The outcome of a search for `foldedQuery`.
    void setOutcome(DaySearch::Outcome outcome, std::u16string foldedQuery);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    QDate dayAt(int row) const;
    QString copyAt(int row) const;
    int rowOfDay(QDate day) const; // the day's own row; -1 when not found
    static QString DateText(QDate day);
    // What marks a copy's row, after its date.
    static QString CopyMark(const QString& copyName);

private:
    RowLine lineAt(int row) const;

    const DaySearch& m_search;
    DaySearch::Outcome m_outcome;
    std::u16string m_foldedQuery;
    mutable QHash<int, RowLine> m_lines;
};

Q_DECLARE_METATYPE(SearchResultModel::RowLine)
