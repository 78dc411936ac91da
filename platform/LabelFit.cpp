#include "LabelFit.h"

#include <QEvent>
#include <QLabel>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {
constexpr const char* kTemplateWidth = "hiyomichoTemplateWidth";
constexpr const char* kFitting = "hiyomichoFitting";

class LabelFitter : public QObject {
public:
    explicit LabelFitter(QLabel* label) : QObject(label), m_label(label) {
        label->installEventFilter(this);
        if (QWidget* window = label->parentWidget()) {
            window->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool windowResized = watched == m_label->parentWidget() && event->type() == QEvent::Resize;
        const bool fontChanged = watched == m_label && event->type() == QEvent::FontChange;
        if (windowResized || fontChanged) {
            FitLabelToText(m_label);
        }
        return false;
    }

private:
    QLabel* m_label;
};
} // namespace

void KeepLabelTextWhole(QLabel* label) {
    label->setProperty(kTemplateWidth, label->width());
    new LabelFitter(label);
    FitLabelToText(label);
}

namespace {
// Where the free space to the right of the label ends: the window's edge, or the nearest control
// beside it (the diary's text box beside its information panel).
int FreeSpaceRight(const QLabel* label) {
    const QWidget* window = label->parentWidget();
    if (window == nullptr) {
        return label->x() + label->width();
    }
    int right = window->width();
    const QRect row(label->x(), label->y(), window->width(), label->height());
    for (const QObject* child : window->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(child);
        if (sibling == nullptr || sibling == label || sibling->isWindow() || !sibling->isVisibleTo(window)) {
            continue;
        }
        const QRect other = sibling->geometry();
        if (other.left() > label->x() && other.intersects(row)) {
            right = std::min(right, other.left());
        }
    }
    return right;
}
} // namespace

void FitLabelToText(QLabel* label) {
    const QVariant templateWidth = label->property(kTemplateWidth);
    if (!templateWidth.isValid() || label->property(kFitting).toBool()) {
        return;
    }
    label->setProperty(kFitting, true);
    const int free = std::max(templateWidth.toInt(), FreeSpaceRight(label) - label->x());
    // Where even the free space is too narrow, the letters close up a little rather than lose
    // the end of the text or cover the control beside it.
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    label->setFont(font);
    const int needed = label->sizeHint().width();
    const auto characters = static_cast<double>(std::max<qsizetype>(1, label->text().size()));
    if (needed > free) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, -std::ceil((needed - free) / characters * 4) / 4);
        label->setFont(font);
    }
    const int width = std::min(free, std::max(templateWidth.toInt(), label->sizeHint().width()));
    if (width != label->width()) {
        label->resize(width, label->height());
    }
    label->setProperty(kFitting, false);
}
