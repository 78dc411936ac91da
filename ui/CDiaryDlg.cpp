#include "CDiaryDlg.h"

#include "BodyEdit.h"
#include "CAboutDlg.h"
#include "CMenu.h"
#include "CPaintDC.h"
#include "CWinApp.h"
#include "ChangeBalloon.h"
#include "CipherFolderWatch.h"
#include "Clock.h"
#include "DayFileStore.h"
#include "DayKey.h"
#include "DayKeyDate.h"
#include "DiaryLockMenu.h"
#include "FileException.h"
#include "FolderWatch.h"
#include "InfoPanel.h"
#include "MessageBox.h"
#include "MonthCalendar.h"
#include "PlatformSetup.h"
#include "ProfileFile.h"
#include "RangeOutputWindow.h"
#include "RecoveryKeeper.h"
#include "RecoveryOffer.h"
#include "RecoveryPlace.h"
#include "ResourceLoader.h"
#include "SearchWindow.h"
#include "SystemMetrics.h"
#include "UnlockedDiary.h"
#include "WindowPlacement.h"
#include "WindowSizes.h"
#include "WrittenDays.h"
#include "resource.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextCursor>

#include <filesystem>

namespace {
constexpr int kBodyFontTenths = 120;

// Day files live in the working directory, which start-up makes the program's directory. A folder
// removed under the program has no path: its files are then reported as not found.
std::string WorkingDirectory() {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::current_path(ec);
    return ec ? std::string(".") : path.string();
}

// `file` moved with the folder `from` that became `to`, when it lies inside it; otherwise itself.
std::string FollowedInto(const std::string& file, const std::filesystem::path& from,
                         const std::filesystem::path& to) {
    const std::filesystem::path path(file);
    const std::filesystem::path inside = path.lexically_relative(from);
    if (inside.empty() || *inside.begin() == "..") {
        return file;
    }
    return (to / inside).string();
}

DayFileStore WorkingDirectoryStore() {
    return DayFileStore(WorkingDirectory());
}

// The days between `first` and `last` that have a day file, from one listing of the folder.
QList<QDate> WrittenDaysBetween(QDate first, QDate last) {
    const WrittenDays written = WrittenDays::List(WorkingDirectory(), Clock::today().year());
    QList<QDate> days;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        if (written.Has(day.year(), day.month(), day.day())) {
            days.append(day);
        }
    }
    return days;
}

bool IsSearchKey(const Message& message) {
    if (message.message != WM_KEYDOWN || message.event == nullptr) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(message.event);
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
    return key->key() == Qt::Key_F && mods == Qt::ControlModifier;
}

QString DayFileBoxText(const std::string& dayKey, const char* rest) {
    return QStringLiteral("ファイル: ") + QString::fromStdString(dayKey) + QString::fromUtf8(rest);
}

// Where text that another program wrote into a day file was kept, for a box's last line.
QString KeptLine(const std::vector<std::string>& copies) {
    QStringList names;
    for (const std::string& copy : copies) {
        names.append(QString::fromStdString(copy));
    }
    return QStringLiteral("\n変更されていた本文は %1 に残しました").arg(names.join(QStringLiteral("、")));
}

} // namespace

CDiaryDlg::CDiaryDlg(CWnd* parent) : CDialog(IDD_DIARY, parent) {
    const CWinApp* app = AfxGetApp();
    m_hIcon = app != nullptr ? app->LoadIcon(IDI_DIARY) : LoadResourceIcon(IDI_DIARY);
}

CDiaryDlg::~CDiaryDlg() = default;

const MessageMap* CDiaryDlg::ThisMessageMap() {
    static const MessageMapEntry entries[] = {
        MapSysCommand<&CDiaryDlg::OnSysCommand>(),
        MapPaint<&CDiaryDlg::OnPaint>(),
        MapQueryDragIcon<&CDiaryDlg::OnQueryDragIcon>(),
        MapNotify<&CDiaryDlg::OnSelectDay>(MCN_SELECT, IDC_CALENDAR),
        MapCommand<&CDialog::OnOK>(IDCANCEL), // every way of closing ends in the accept step
        MapCommand<&CDiaryDlg::OnSave>(IDC_SAVE),
        MapCommand<&CDiaryDlg::OnClear>(IDC_CLEAR),
        MapCommandCode<&CDiaryDlg::RefreshInfoPanel>(EN_CHANGE, IDC_BODY),
        MapSize<&CDiaryDlg::OnSize>(),
        MapGetMinMaxInfo<&CDiaryDlg::OnGetMinMaxInfo>(),
        MapDestroy<&CDiaryDlg::OnDestroy>(),
        MapCommand<&CDiaryDlg::DeleteDayFile>(IDC_DELETE),
    };
    static const MessageMap map{CDialog::ThisMessageMap(), entries};
    return &map;
}

const MessageMap* CDiaryDlg::GetMessageMap() const {
    return ThisMessageMap();
}

void CDiaryDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_COUNT_LABEL, m_staticCount);
    DDX_Control(dx, IDC_SIZE_LABEL, m_staticSize);
    DDX_Control(dx, IDC_BODY, m_editBody);
    DDX_Control(dx, IDC_CALENDAR, m_calendar);
}

bool CDiaryDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    if (CMenu* menu = GetSystemMenu(false)) {
        menu->AppendMenu(MF_SEPARATOR);
        menu->AppendMenu(MF_STRING, IDM_SEARCH, QStringLiteral("検索(&F)..."),
                         QKeySequence(Qt::CTRL | Qt::Key_F));
        menu->AppendMenu(MF_STRING, IDM_PRINT, QStringLiteral("印刷(&P)..."),
                         QKeySequence(Qt::CTRL | Qt::Key_P));
        menu->AppendMenu(MF_STRING, IDM_EXPORT, QStringLiteral("書き出し(&E)..."),
                         QKeySequence(Qt::CTRL | Qt::Key_E));
        menu->AppendMenu(MF_STRING, IDM_SAME_DAY, QStringLiteral("この日の記録(&D)..."),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
        menu->AppendMenu(MF_STRING, IDM_YEAR, QStringLiteral("一年の記録(&Y)..."),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y));
        DiaryLockMenu::AppendItems(*menu);
        const QString about = LoadResourceString(IDS_ABOUTBOX);
        if (!about.isEmpty()) {
            menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
        }
    }
    SetIcon(m_hIcon, false);
    SetWindowText(QStringLiteral("ひよみ帳"));
    // Written days bold, from now on at every change of the month shown.
    m_calendar.SetDayStateProvider(&WrittenDaysBetween);

    if (BodyEdit* body = m_editBody.Edit()) {
        std::string refusedPlace;
        m_recovery =
            std::make_unique<RecoveryKeeper>(RecoveryPlace::Make(WorkingDirectory(), &refusedPlace), *body);
        if (!refusedPlace.empty()) {
            ReportRefusedRecoveryPlace(refusedPlace);
        }
    }
    m_folderAtStart = WorkingDirectory();
    m_vanishGrace.setSingleShot(true);
    m_vanishGrace.setInterval(kVanishGraceMs);
    QObject::connect(&m_vanishGrace, &QTimer::timeout, GetSafeHwnd(), [this] { FollowOutsideChange(true); });
    // Before the first load, so that nothing written from then on goes unseen.
    m_folderWatch =
        std::make_unique<FolderWatch>(WorkingDirectory(), [this](const std::vector<std::string>& names,
                                                                 bool lost) { FolderChanged(names, lost); });
    if (const std::optional<UnlockedDiary>& locked = UnlockedDiary::Current()) {
        m_cipherWatch =
            std::make_unique<CipherFolderWatch>(locked->cipherFolder, [this] { FolderChanged({}, true); });
    }
    // The calendar starts on today, so the window always starts on today's day file, unless a
    // recovered text names its day. A load that fails ends the start here (the guard shows why),
    // on that day, its file unseen.
    if (m_recovered) {
        m_calendar.SetCurSel(m_recovered->day);
    }
    std::string text;
    const bool exists = MakeDayKeyAndLoad(text);

    m_fontBody.CreatePointFont(kBodyFontTenths, QString::fromUtf8(kTemplateFontFace));
    m_editBody.SetFont(m_fontBody, true);

    if (m_recovered) {
        m_editBody.SetText(m_recovered->bytes);
        std::optional<std::string> now = exists ? std::optional<std::string>(std::move(text)) : std::nullopt;
        if (m_recovered->left.base.Matches(now)) {
            MatchesDayFile(std::move(now));
        } else {
            // Saved over since the text was begun (another program, another machine): the first
            // write keeps that text in a copy.
            DayFileUnseen(std::move(now), m_recovered->left.base);
        }
        if (m_recovery) {
            m_recovery->Adopt(m_recovered->left, m_recovered->directory, m_recovered->bytes);
        }
        m_recovered.reset();
    } else {
        m_editBody.SetText(text);
        MatchesDayFile(exists ? std::optional<std::string>(std::move(text)) : std::nullopt);
    }
    RefreshInfoPanel();

    if (const CWinApp* app = AfxGetApp()) {
        RestoreWindowPlacement(ProfileFile(app->m_pszProfileName), *this);
    }

    m_toolTip.Create(this);
    m_toolTip.Activate(true);
    m_toolTip.AddTool(GetDlgItem(IDC_CALENDAR), IDS_TIP_CALENDAR);
    m_toolTip.AddTool(GetDlgItem(IDC_BODY), IDS_TIP_BODY);
    m_toolTip.AddTool(GetDlgItem(IDC_SAVE), IDS_TIP_SAVE);
    m_toolTip.AddTool(GetDlgItem(IDC_DELETE), IDS_TIP_DELETE);
    m_toolTip.AddTool(GetDlgItem(IDC_CLEAR), IDS_TIP_CLEAR);

    Invalidate(true);
    return true;
}

bool CDiaryDlg::PreTranslateMessage(Message& message) {
    m_toolTip.RelayEvent(message);
    if (IsSearchKey(message)) {
        OpenSearch();
        return true;
    }
    if (TakeDiaryKey(message) || TakeLookBackKey(message)) {
        return true;
    }
    return CDialog::PreTranslateMessage(message);
}

bool CDiaryDlg::PickDay(const QDate& day) {
    m_calendar.SetCurSel(day);
    SendMessage(Message::Notify(IDC_CALENDAR, MCN_SELECT));
    return !m_strDayKey.empty() && m_dayOfKey == day;
}

void CDiaryDlg::OpenSearch() {
    if (m_searchWindow == nullptr) {
        SearchWindow::Host host;
        host.directory = WorkingDirectory();
        host.editedDay = [this]() -> std::optional<DaySearch::EditedDay> {
            const auto key = DayKeyNumberOfFileName(DayFileName(m_strDayKey));
            if (!key || !m_dayOfKey.isValid()) {
                return std::nullopt;
            }
            return DaySearch::EditedDay{*key,
                                        CivilDate{m_dayOfKey.year(), m_dayOfKey.month(), m_dayOfKey.day()},
                                        m_editBody.GetText()};
        };
        host.pickDay = [this](QDate day) { return PickDay(day); };
        host.textBox = [this]() -> QPlainTextEdit* { return m_editBody.Edit(); };
        m_searchWindow = new SearchWindow(GetSafeHwnd(), std::move(host));
    }
    m_searchWindow->Present();
}

RangeOutputWindow* CDiaryDlg::OpenPrint() {
    return OpenRangeOutput(m_printWindow, true);
}

RangeOutputWindow* CDiaryDlg::OpenExport() {
    return OpenRangeOutput(m_exportWindow, false);
}

RangeOutputWindow* CDiaryDlg::OpenRangeOutput(QPointer<RangeOutputWindow>& window, bool print) {
    if (window == nullptr) {
        RangeOutputWindow::Host host;
        host.directory = WorkingDirectory();
        host.sizesFile = WindowSizes::Path();
        // The text box's text is what the person sees, saved or not.
        host.editedDay = [this]() -> std::optional<EditedRangeDay> {
            const auto key = DayKeyNumberOfFileName(DayFileName(m_strDayKey));
            if (!key) {
                return std::nullopt;
            }
            return EditedRangeDay{*key, m_editBody.GetText()};
        };
        if (const MonthCalendar* calendar = m_calendar.Calendar()) {
            const QCalendarWidget* grid = calendar->calendarWidget();
            host.shownMonth = QDate(grid->yearShown(), grid->monthShown(), 1);
        }
        window = new RangeOutputWindow(
            GetSafeHwnd(), print ? RangeOutputWindow::Mode::Print : RangeOutputWindow::Mode::Export,
            std::move(host));
    }
    window->Present();
    return window;
}

void CDiaryDlg::OnSysCommand(UINT command) {
    if ((command & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else if ((command & 0xFFF0) == IDM_SEARCH) {
        OpenSearch();
    } else if ((command & 0xFFF0) == IDM_PRINT) {
        OpenPrint();
    } else if ((command & 0xFFF0) == IDM_EXPORT) {
        OpenExport();
    } else if ((command & 0xFFF0) == IDM_SAME_DAY) {
        OpenSameDay();
    } else if ((command & 0xFFF0) == IDM_YEAR) {
        OpenYear();
    } else if (DiaryLockMenu::Handles(command)) {
        if (DiaryLockMenu::Run(command, GetSafeHwnd())) {
            OnOK(); // the close writes everything; start-up then locks the diary
        }
    } else {
        CDialog::OnSysCommand(command);
    }
}

void CDiaryDlg::OnPaint() {
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    Message erase = Message::Plain(WM_ICONERASEBKGND);
    erase.painter = &dc.Painter();
    SendMessage(erase);

    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    const QRect rect = GetClientRect();
    const int x = (rect.width() - cxIcon) / 2;
    const int y = (rect.height() - cyIcon) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

QIcon CDiaryDlg::OnQueryDragIcon() {
    return m_hIcon;
}

void CDiaryDlg::OnSelectDay(LRESULT* result) {
    *result = 0;
    // Every pick, from the calendar or from anywhere else, passes here: edits are saved or
    // knowingly thrown away, and then the pick shows the day file as it is.
    if (!SaveOrDiscardEdits()) {
        return;
    }
    std::string text;
    const bool exists = MakeDayKeyAndLoad(text);
    m_editBody.SetText(text);
    MatchesDayFile(exists ? std::optional<std::string>(std::move(text)) : std::nullopt);
    RefreshInfoPanel();
}

bool CDiaryDlg::SaveOrDiscardEdits() {
    if (m_strDayKey.empty() || !Edited(m_editBody.GetText())) {
        return true;
    }
    const int answer = MessageBox(DayFileBoxText(m_strDayKey, ".txt は変更されています。\n保存しますか?"),
                                  QStringLiteral("確認"), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL_BUTTON) {
        m_calendar.SetCurSel(m_dayOfKey);
        return false;
    }
    if (answer == IDYES) {
        try {
            OnSave();
        } catch (...) {
            m_calendar.SetCurSel(m_dayOfKey);
            throw;
        }
    }
    return true;
}

void CDiaryDlg::MatchesDayFile(std::optional<std::string> bytes) {
    if (m_recovery) {
        m_recovery->SetSaved(m_strDayKey, bytes.value_or(std::string()));
        m_recovery->Matched();
    }
    m_dayFileBytes = std::move(bytes);
    m_dayFileUnseen = false;
    m_strGoodDayKey = m_strDayKey;
}

void CDiaryDlg::DayFileUnseen(std::optional<std::string> now, const RecoveryBase& base) {
    if (m_recovery) {
        m_recovery->SetSaved(m_strDayKey, now.value_or(std::string()));
        m_recovery->SetBase(base);
    }
    m_dayFileBytes = std::move(now);
    m_dayFileUnseen = true;
}

bool CDiaryDlg::Edited(const std::string& text) const {
    return m_dayFileBytes ? text != *m_dayFileBytes : !text.empty();
}

void CDiaryDlg::OnSave() {
    SaveShownDay(true);
}

void CDiaryDlg::SaveShownDay(bool tell) {
    std::string text = m_editBody.GetText();
    if (m_dayFileUnseen && m_dayFileBytes == std::nullopt && text.empty()) {
        // Nothing typed over a day file never read: nothing to write. Save reads it again, and
        // shows it or says again why it cannot.
        if (tell) {
            std::string loaded;
            const bool exists = LoadDayFile(loaded);
            m_editBody.SetText(loaded);
            MatchesDayFile(exists ? std::optional<std::string>(std::move(loaded)) : std::nullopt);
            RefreshInfoPanel();
        }
        return;
    }
    DayFileStore::GuardedSave result;
    if (!SaveDayFile(text, &result)) {
        return;
    }
    if (result.outsideWins) {
        // Nothing was edited, and the file is newer than what is shown: it stays, and is shown.
        if (tell) {
            FollowOutsideChange();
        }
        return;
    }
    MatchesDayFile(std::move(text));
    if (tell && !result.kept.empty()) {
        MessageBox(DayFileBoxText(m_strDayKey, ".txt はほかのプログラムで変更されていました。") +
                       KeptLine(result.kept),
                   QStringLiteral("確認"), MB_OK | MB_ICONINFORMATION);
    }
}

void CDiaryDlg::FolderChanged(const std::vector<std::string>& names, bool lost) {
    const std::string shownName = m_strDayKey.empty() ? std::string() : DayFileName(m_strDayKey);
    bool days = lost;
    bool shown = lost;
    for (const std::string& name : names) {
        days = days || DayKeyNumberOfFileName(name).has_value();
        shown = shown || name == shownName;
    }
    // The marks follow the folder; the panel's labels keep their texts until the next start,
    // pick, edit or Delete, as they always have.
    if (days) {
        m_calendar.RefreshDayState();
    }
    if (shown) {
        FollowOutsideChange();
    }
}

void CDiaryDlg::FollowOutsideChange(bool settled) {
    if (m_strDayKey.empty()) {
        return;
    }
    std::optional<std::string> now;
    try {
        now = WorkingDirectoryStore().Peek(DayFileName(m_strDayKey));
    } catch (const CFileException&) {
        return; // not readable now: the next load or save says why
    }
    // The length first: it is known without encoding the whole text.
    const std::size_t shownLength = m_dayFileBytes ? m_dayFileBytes->size() : 0;
    if (now == m_dayFileBytes || m_editBody.GetTextLength() != shownLength || Edited(m_editBody.GetText())) {
        m_vanishGrace.stop();
        return; // edits are never interrupted: the next write keeps the other text in a copy
    }
    if (!now && !settled) {
        // Sync tools delete a day file and rename the new one in a moment later: one change, seen
        // once the new file is there, or when none came.
        if (!m_vanishGrace.isActive()) {
            m_vanishGrace.start();
        }
        return;
    }
    m_vanishGrace.stop();
    ShowOutsideText(std::move(now));
}

void CDiaryDlg::ShowOutsideText(std::optional<std::string> now) {
    // As a pick of the same day shows it, with the caret and the view kept where the text before
    // them is the same.
    BodyEdit* edit = m_editBody.Edit();
    const QString before = edit != nullptr ? edit->document()->toRawText() : QString();
    const int caret = edit != nullptr ? edit->textCursor().position() : 0;
    const int scroll = edit != nullptr ? edit->verticalScrollBar()->value() : 0;
    const int firstShown = edit != nullptr ? edit->cursorForPosition(QPoint(0, 0)).position() : 0;
    // Said for a few seconds beside the text box, without taking the keyboard.
    const QString word = ChangeBalloon::TextFor(WorkingDirectory(), m_strDayKey, m_dayFileBytes, now);
    m_editBody.SetText(now.value_or(std::string()));
    MatchesDayFile(std::move(now));
    ChangeBalloon::Show(edit, word);
    if (edit != nullptr) {
        const QString after = edit->document()->toRawText();
        int same = 0;
        const int shorter = static_cast<int>(std::min(before.size(), after.size()));
        while (same < shorter && before[same] == after[same]) {
            ++same;
        }
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(std::min(caret, edit->document()->characterCount() - 1));
        edit->setTextCursor(cursor);
        if (firstShown <= same) {
            edit->verticalScrollBar()->setValue(scroll);
        }
    }
    RefreshInfoPanel();
}

void CDiaryDlg::OnClear() {
    m_editBody.ClearText(); // no question: the text comes back with Ctrl+Z
}

void CDiaryDlg::RefreshInfoPanel() {
    m_staticSize.SetWindowText(QString::fromStdString(InfoPanel::SizeLabel(m_editBody.GetTextLength())));
    const std::size_t count = InfoPanel::CountDayFiles(WorkingDirectory());
    m_staticCount.SetWindowText(QString::fromStdString(InfoPanel::CountLabel(count)));
}

bool CDiaryDlg::MakeDayKey() {
    m_dayOfKey = m_calendar.GetCurSel();
    m_strDayKey = DayKeyFromDate(m_dayOfKey.year(), m_dayOfKey.month(), m_dayOfKey.day());
    return true;
}

bool CDiaryDlg::MakeDayKeyAndLoad(std::string& text) {
    const std::string previousKey = m_strDayKey;
    const QDate previousDay = m_dayOfKey;
    MakeDayKey();
    try {
        return LoadDayFile(text);
    } catch (...) {
        if (previousKey.empty()) {
            // The first day: what is typed now belongs to it. Its file, unseen, is tried again at
            // every write and kept in a copy first once it can be read.
            DayFileUnseen(std::nullopt, RecoveryBase{});
            throw;
        }
        // The text box still holds another day's text: left under the new key, the next save
        // would write it over the file that could not be read. The key, and the calendar with
        // it, go back to the day the text belongs to.
        m_strDayKey = previousKey;
        m_dayOfKey = previousDay;
        if (previousDay.isValid()) {
            m_calendar.SetCurSel(previousDay);
        }
        throw;
    }
}

bool CDiaryDlg::LoadDayFile(std::string& text) {
    if (m_strDayKey.empty()) {
        return false;
    }
    const DayFileStore store = WorkingDirectoryStore();
    const std::string name = DayFileName(m_strDayKey);
    if (!store.Exists(name)) {
        return false;
    }
    // Read whole, zero bytes included: dropping them would corrupt the file at the next save.
    text += store.Load(name);
    RefreshInfoPanel();
    return true;
}

bool CDiaryDlg::SaveDayFile(const std::string& text, DayFileStore::GuardedSave* result) {
    if (m_strDayKey.empty()) {
        return false;
    }
    DayFileStore::GuardedSave saved =
        m_dayFileUnseen ? WorkingDirectoryStore().SaveOverUnseen(DayFileName(m_strDayKey), text)
                        : WorkingDirectoryStore().SaveOver(DayFileName(m_strDayKey), text, m_dayFileBytes);
    m_calendar.RefreshDayState();
    if (result != nullptr) {
        *result = std::move(saved);
    }
    return true;
}

bool CDiaryDlg::DeleteDayFile() {
    if (m_strDayKey.empty()) {
        return false;
    }
    const DayFileStore store = WorkingDirectoryStore();
    const std::string name = DayFileName(m_strDayKey);
    if (!store.Exists(name)) {
        m_calendar.RefreshDayState(); // gone meanwhile, perhaps by another program's hand
        MessageBox(DayFileBoxText(m_strDayKey, ".txt は存在しません"), QStringLiteral("エラー"),
                   MB_OK | MB_ICONWARNING);
        return false;
    }
    // Another program's text since the day was shown is named in the question, and kept.
    bool changed = m_dayFileUnseen;
    try {
        changed = changed || store.Peek(name) != m_dayFileBytes;
    } catch (const CFileException&) {
        // not a readable file: the removal says why
    }
    const char* question =
        changed ? ".txt はほかのプログラムで変更されています。\n削除しますか?" : ".txt を削除しますか?";
    if (MessageBox(DayFileBoxText(m_strDayKey, question), QStringLiteral("確認"),
                   MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return true;
    }
    const std::string copy = store.RemoveKeeping(name, m_dayFileUnseen ? std::nullopt : m_dayFileBytes);
    m_calendar.RefreshDayState();
    // Before the text box is emptied: the size label keeps the removed text's size.
    RefreshInfoPanel();
    m_editBody.SetText(std::string());
    MatchesDayFile(std::nullopt);
    QString done = DayFileBoxText(m_strDayKey, ".txt を削除しました");
    if (!copy.empty()) {
        done += KeptLine({copy});
    }
    MessageBox(done, QStringLiteral("確認"), MB_OK | MB_ICONINFORMATION);
    return true;
}

void CDiaryDlg::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);

    CWnd* body = GetDlgItem(IDC_BODY);
    if (body == nullptr) {
        return; // the controls do not exist yet
    }
    // Negative sizes (a minimised window reports 0 x 0) are taken as zero by MoveWindow.
    body->MoveWindow(190, 30, cx - 196, cy - 35, true);
    if (CWnd* remove = GetDlgItem(IDC_DELETE)) {
        remove->MoveWindow(20, cy - 28, 73, 20, true);
    }
    if (CWnd* save = GetDlgItem(IDC_SAVE)) {
        save->MoveWindow(97, cy - 28, 73, 20, true);
    }
    if (CWnd* clear = GetDlgItem(IDC_CLEAR)) {
        clear->MoveWindow(cx - 55, 7, 50, 18, true);
    }
    Invalidate(true);
}

void CDiaryDlg::OnGetMinMaxInfo(MinMaxInfo* info) {
    CDialog::OnGetMinMaxInfo(info);
    info->minTrackWidth = kMinTrackWidth;
    info->minTrackHeight = kMinTrackHeight;
}

void CDiaryDlg::OnDestroy() {
    CDialog::OnDestroy();
    // Stored before the save, so that a failing save loses only the text.
    if (const CWinApp* app = AfxGetApp()) {
        const std::string settings = SettingsFileAtClose(app->m_pszProfileName);
        if (!settings.empty()) {
            StoreWindowPlacement(ProfileFile(settings), *this, m_strGoodDayKey);
        }
    }
    // However the save ends, the recovery file is settled: gone once the text is in its day file,
    // holding the text when the save failed, to be offered at the next start.
    const auto settleRecovery = qScopeGuard([this] {
        if (m_recovery) {
            m_recovery->Finish(m_editBody.GetText());
        }
    });
    m_folderWatch.reset(); // the window is going: what happens to the folder now is no concern of it
    SaveShownDay(false);
}

std::string CDiaryDlg::SettingsFileAtClose(const std::string& settings) {
    std::error_code ec;
    const std::filesystem::path now = std::filesystem::current_path(ec);
    if (m_folderAtStart.empty() || (!ec && now == m_folderAtStart)) {
        return settings;
    }
    // The working directory follows the folder wherever it was renamed to; a folder removed has
    // no path any more.
    const QString was = QString::fromStdString(m_folderAtStart.string());
    if (ec) {
        MessageBox(
            QStringLiteral(
                "日記のフォルダー %1 は見つかりません。\nウィンドウの位置と日付は保存できませんでした。")
                .arg(was),
            QStringLiteral("エラー"), MB_OK | MB_ICONWARNING);
        return {};
    }
    const std::string followed = FollowedInto(settings, m_folderAtStart, now);
    QString text = QStringLiteral("日記のフォルダー %1 は %2 に移されていました。")
                       .arg(was, QString::fromStdString(now.string()));
    if (followed != settings) {
        text += QStringLiteral("\nウィンドウの位置と日付はそこに保存します。");
    }
    MessageBox(text, QStringLiteral("確認"), MB_OK | MB_ICONINFORMATION);
    return followed;
}

void CDiaryDlg::StartWithRecoveredText(RecoveredText recovered) {
    m_recovered = std::make_unique<RecoveredText>(std::move(recovered));
}
