/*
 * Paints one search-result row. The style draws only the background and selection, with the item
 * text cleared. The date, any copy mark and the line's three runs are then drawn left to right,
 * and each draw moves the left edge of `rect` past what it wrote. sizeHint gives every row the
 * same height, taken from the bold font.
 */
#include "SearchResultDelegate.h"

#include "SearchResultModel.h"

#include <QApplication>
#include <QPainter>

namespace {
constexpr int kPadding = 4;
constexpr int kDateGap = 12;
} // namespace

void SearchResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // Clearing the text keeps the style from drawing the display string under the runs drawn
    // below.
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const bool selected = (option.state & QStyle::State_Selected) != 0;
    // The colour group follows window activation, so the pen agrees with the highlight that the
    // style just drew.
    const QPalette::ColorGroup group =
        (option.state & QStyle::State_Active) != 0 ? QPalette::Active : QPalette::Inactive;
    painter->save();
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    // Clipping keeps long lines from spilling outside their row.
    painter->setClipRect(option.rect);

    QRect rect = option.rect.adjusted(kPadding, 0, -kPadding, 0);
    const QString date = SearchResultModel::DateText(index.data(SearchResultModel::kDayRole).toDate());
    QFont normal = option.font;
    QFont bold = option.font;
    bold.setBold(true);
    auto draw = [&](const QString& text, const QFont& font) {
        painter->setFont(font);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        // Each run starts where the previous one ended, measured in the font it was drawn with.
        rect.setLeft(rect.left() + QFontMetrics(font).horizontalAdvance(text));
    };
    draw(date, normal);
    const QString copy = index.data(SearchResultModel::kCopyRole).toString();
    if (!copy.isEmpty()) {
        draw(SearchResultModel::CopyMark(copy), normal);
    }
    // Extra space separates the date and copy mark from the line.
    rect.setLeft(rect.left() + kDateGap);

    const auto line = index.data(SearchResultModel::kLineRole).value<SearchResultModel::RowLine>();
    // The line is split at matchStart and matchLength, e.g. "abcdef" with start 2 and length 2
    // draws "ab", bold "cd", then "ef".
    draw(line.text.left(line.matchStart), normal);
    draw(line.text.mid(line.matchStart, line.matchLength), bold);
    draw(line.text.mid(line.matchStart + line.matchLength), normal);
    painter->restore();
}

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    QFont bold = option.font;
    bold.setBold(true);
    // The index is ignored, so every row gets the same size. Bold is measured because it is at
    // least as tall as the normal face.
    return QSize(400, QFontMetrics(bold).height() + 2 * kPadding);
}
