#include "SearchWindow.h"

#include "Clock.h"
#include "CopyViewer.h"
#include "DayFileStore.h"
#include "FileException.h"
#include "MessageBox.h"
#include "SearchMatches.h"
#include "SearchResultDelegate.h"
#include "SearchResultModel.h"
#include "TextCodec.h"
#include "TextFolding.h"

#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QVBoxLayout>

#include <new>

namespace {
constexpr int kWidth = 520;
constexpr int kHeight = 380;
constexpr int kGapToOwner = 8;

std::u16string ToUtf16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}
} // namespace

SearchWindow::SearchWindow(QWidget* owner, Host host)
    : QWidget(owner, Qt::Dialog), m_host(std::move(host)), m_search(m_host.directory) {
    setWindowTitle(QStringLiteral("検索"));
    setAccessibleName(QStringLiteral("検索"));
    resize(kWidth, kHeight);

    m_query = new QLineEdit(this);
    // Not the field's name again (a screen reader read it twice): what the search does with it.
    m_query->setPlaceholderText(QStringLiteral("かな・カナ、全角・半角、大文字・小文字を区別しません"));
    m_query->setAccessibleName(QStringLiteral("探す言葉"));
    m_query->installEventFilter(this);
    m_count = new QLabel(this);
    m_model = new SearchResultModel(m_search, this);
    m_list = new QListView(this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SearchResultDelegate(m_list));
    m_list->setUniformItemSizes(true); // thousands of rows stay cheap
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setAccessibleName(QStringLiteral("見つかった日"));
    m_list->installEventFilter(this);
    m_skipped = new QLabel(this);
    m_skipped->hide();

    auto* column = new QVBoxLayout(this);
    column->addWidget(m_query);
    column->addWidget(m_count);
    column->addWidget(m_list, 1);
    column->addWidget(m_skipped);

    WarmUpListFonts();

    connect(m_query, &QLineEdit::textChanged, this, [this] { RunSearch(); });
    connect(m_list, &QListView::doubleClicked, this, [this] { PickCurrent(); });
    // Closed with its owner: a hidden diary window has no use for it.
    if (owner != nullptr)
        owner->installEventFilter(this);
}

SearchWindow::~SearchWindow() = default;

void SearchWindow::WarmUpListFonts() {
    // The first rows painted would otherwise load the bold face and lay out its first glyphs,
    // which made the first keystroke with results several times slower than every later one.
    QImage scratch(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    QFont bold = m_list->font();
    bold.setBold(true);
    for (const QFont& font : {m_list->font(), bold}) {
        painter.setFont(font);
        painter.drawText(0, 8, QStringLiteral("2026/12/31 (月火水木金土日) あいうアイウ日本語"));
    }
}

QString SearchWindow::countText() const {
    return m_count->text();
}

QString SearchWindow::skippedText() const {
    return m_skipped->isHidden() ? QString() : m_skipped->text();
}

void SearchWindow::Present() {
    if (!m_placed) {
        PlaceBesideOwner();
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
    m_query->setFocus(Qt::OtherFocusReason);
    m_query->selectAll();
    m_search.CheckEveryFile();
    RunSearch();
}

void SearchWindow::PlaceBesideOwner() {
    QWidget* owner = parentWidget();
    if (owner == nullptr)
        return;
    QWidget* diary = owner->window();
    const QRect frame = diary->frameGeometry();
    const QScreen* screen = diary->screen();
    const QRect work = screen != nullptr ? screen->availableGeometry() : QRect();
    // This window's frame is not known before it is shown: the diary's frame is the best guess.
    const QRect inner = diary->geometry();
    const QSize outer(kWidth + frame.width() - inner.width(), kHeight + frame.height() - inner.height());
    // Beside the diary where there is room, so that its text box stays in view; otherwise at the
    // screen's right edge, where the calendar and the start of the lines stay visible. Whole on
    // the screen either way, so that no row's text is cut at its edge.
    QPoint at(frame.right() + 1 + kGapToOwner, frame.top());
    if (work.isValid() && at.x() + outer.width() > work.right() + 1) {
        at.setX(frame.left() - kGapToOwner - outer.width());
        if (at.x() < work.left())
            at.setX(std::max(work.left(), work.right() + 1 - outer.width()));
    }
    if (work.isValid())
        at.setY(std::clamp(at.y(), work.top(), std::max(work.top(), work.bottom() + 1 - outer.height())));
    move(at);
}

void SearchWindow::RunSearch() {
    const QDate current = m_list->currentIndex().data(SearchResultModel::kDayRole).toDate();
    const std::u16string query = ToUtf16(m_query->text());
    std::optional<DaySearch::EditedDay> edited;
    if (m_host.editedDay)
        edited = m_host.editedDay();
    DaySearch::Outcome outcome;
    try {
        outcome = m_search.Search(query, Clock::today().year(), edited);
    } catch (const std::bad_alloc&) {
        // Nothing may leave a Qt slot: a box says what ran out, and the list stays empty.
        m_count->clear();
        m_model->setOutcome({}, {});
        MessageBox(this, QStringLiteral("検索に使うメモリーが足りません。"), windowTitle(),
                   MB_OK | MB_ICONSTOP);
        return;
    }
    std::size_t copies = 0;
    for (const DaySearch::Found& day : outcome.days)
        copies += day.copyName.empty() ? 0 : 1;
    const std::size_t found = outcome.days.size() - copies;
    const std::size_t skipped = outcome.unreadable;
    std::string skippedNames; // which, and why, for the tooltip
    for (const std::string& one : outcome.skipped)
        skippedNames += (skippedNames.empty() ? "" : "\n") + one;
    m_foldedQuery = TextFolding::FoldQuery(query);
    m_model->setOutcome(std::move(outcome), m_foldedQuery);

    if (query.empty())
        m_count->clear();
    else if (found == 0 && copies == 0)
        m_count->setText(QStringLiteral("見つかりませんでした"));
    else if (copies == 0)
        m_count->setText(QStringLiteral("%1 日見つかりました").arg(found));
    else
        // A day and its copy are one day, not two.
        m_count->setText(QStringLiteral("%1 日、コピー %2 件見つかりました").arg(found).arg(copies));
    m_skipped->setText(QStringLiteral("%1 件のファイルを読めませんでした").arg(skipped));
    m_skipped->setToolTip(QString::fromStdString(skippedNames));
    m_skipped->setVisible(skipped > 0);

    // The day that was current stays current while it is still found.
    const int row = current.isValid() ? m_model->rowOfDay(current) : -1;
    if (m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(row >= 0 ? row : 0));
}

bool SearchWindow::PickCurrent() {
    const QByteArray copy = m_list->currentIndex().data(SearchResultModel::kCopyFileRole).toByteArray();
    if (!copy.isEmpty())
        return ShowCopy(copy.toStdString(),
                        m_list->currentIndex().data(SearchResultModel::kCopyRole).toString());
    const QDate day = m_list->currentIndex().data(SearchResultModel::kDayRole).toDate();
    if (!day.isValid() || !m_host.pickDay)
        return false;
    // The pick may ask about unsaved edits, and the box gives the activation to the diary as it
    // closes: the keyboard comes back here, so that the arrows go on through the days found.
    QWidget* focus = focusWidget();
    const bool picked = m_host.pickDay(day);
    if (isVisible()) {
        activateWindow();
        if (focus != nullptr)
            focus->setFocus(Qt::OtherFocusReason);
    }
    if (!picked)
        return false;
    SelectMatchInTextBox();
    return true;
}

bool SearchWindow::StepMatch(bool forward) {
    QPlainTextEdit* box = m_host.textBox ? m_host.textBox() : nullptr;
    if (box == nullptr || m_foldedQuery.empty())
        return false;
    const std::vector<TextFolding::Span> matches =
        FindAllMatches(ToUtf16(box->document()->toRawText()), m_foldedQuery);
    const QTextCursor at = box->textCursor();
    const auto next =
        StepToMatch(matches, static_cast<std::size_t>(at.selectionStart()), at.hasSelection(), forward);
    if (!next)
        return false;
    SelectInTextBox(box, next->start, next->length);
    return true;
}

bool SearchWindow::ShowCopy(const std::string& fileName, const QString& shownName) {
    // Opened by the bytes of its name as listed: a name that is no UTF-8 would not survive a QString.
    std::optional<std::string> bytes;
    try {
        bytes = DayFileStore(m_host.directory).Peek(fileName);
    } catch (const CFileException&) {
    }
    if (!bytes)
        return false;
    const QString copyName = shownName;
    // Shown, never written: the copy stays exactly as the other program or the save left it.
    const std::u16string text = TextCodec::Decode(*bytes);
    auto* viewer = new CopyViewer(
        this, parentWidget(), copyName,
        QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size())));
    if (QPlainTextEdit* box = m_host.textBox ? m_host.textBox() : nullptr)
        viewer->setFont(box->font());
    viewer->SelectFirstMatch(m_foldedQuery);
    viewer->show();
    viewer->activateWindow();
    m_copyViewer = viewer;
    return true;
}

void SearchWindow::SelectMatchInTextBox() {
    QPlainTextEdit* box = m_host.textBox ? m_host.textBox() : nullptr;
    if (box == nullptr)
        return;
    // The text as the pick loaded it, which may differ from what was searched.
    const TextFolding::Span span =
        TextFolding::FindFirst(ToUtf16(box->document()->toRawText()), m_foldedQuery);
    if (span.length == 0)
        return;
    SelectInTextBox(box, span.start, span.length);
}

void SearchWindow::SelectInTextBox(QPlainTextEdit* box, std::size_t start, std::size_t length) {
    QTextCursor cursor(box->document());
    cursor.setPosition(static_cast<int>(start));
    cursor.setPosition(static_cast<int>(start + length), QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
    if (!isVisible())
        return;
    // The selected match stays in view: this window steps aside where it would cover it.
    QTextCursor first = cursor;
    first.setPosition(static_cast<int>(start));
    const QRect match = box->cursorRect(first).united(box->cursorRect(cursor));
    const QRect onScreen(box->viewport()->mapToGlobal(match.topLeft()), match.size());
    const QScreen* screen = this->screen();
    const QPoint at = PlaceClearOf(frameGeometry(), onScreen, box->window()->frameGeometry(),
                                   screen != nullptr ? screen->availableGeometry() : QRect());
    if (at != frameGeometry().topLeft())
        move(at);
}

bool SearchWindow::HandleKey(QKeyEvent* key, bool fromQuery) {
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods != Qt::NoModifier)
            return false;
        PickCurrent();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_F3:
        if (mods != Qt::NoModifier && mods != Qt::ShiftModifier)
            return false;
        StepMatch(mods == Qt::NoModifier);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // From the query field the arrows walk the results.
        if (fromQuery) {
            QKeyEvent copy(key->type(), key->key(), key->modifiers());
            QCoreApplication::sendEvent(m_list, &copy);
            return true;
        }
        return false;
    case Qt::Key_F:
        if (mods == Qt::ControlModifier) {
            m_query->setFocus(Qt::ShortcutFocusReason);
            m_query->selectAll();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool SearchWindow::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event), false))
        return true;
    if (event->type() == QEvent::WindowActivate && isVisible())
        RunSearch(); // the folder or the diary's text may have changed meanwhile
    return QWidget::event(event);
}

bool SearchWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Hide && !event->spontaneous())
            hide();
        return false;
    }
    if (event->type() == QEvent::KeyPress && (watched == m_query || watched == m_list))
        return HandleKey(static_cast<QKeyEvent*>(event), watched == m_query);
    return false;
}
