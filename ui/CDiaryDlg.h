#pragma once
// The diary window: the month calendar, the text box, the information panel and the Save, Delete
// and Clear buttons, laid out again at every size change.
#include "CDialog.h"
#include "CEdit.h"
#include "CFont.h"
#include "CMonthCalCtrl.h"
#include "CStatic.h"
#include "CToolTipCtrl.h"
#include "DayFileStore.h"

#include <QDate>
#include <QIcon>
#include <QPointer>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CipherFolderWatch;
class FolderWatch;
class RecoveryKeeper;
struct RecoveredText;
struct RecoveryBase;
class SearchWindow;
class RangeOutputWindow;
class SameDayWindow;
class YearWindow;

class CDiaryDlg : public CDialog {
public:
    explicit CDiaryDlg(CWnd* parent = nullptr);
    ~CDiaryDlg() override;

    static const MessageMap* ThisMessageMap();
    const MessageMap* GetMessageMap() const override;

    bool PreTranslateMessage(Message& message) override;

    // Before DoModal(): the window starts on the recovered text's day, with that text as an
    // unsaved edit, and takes over its recovery file.
    void StartWithRecoveredText(RecoveredText recovered);
    // Selects `day` in the calendar and runs the calendar's own day pick on it; true when the
    // window then shows that day.
    bool PickDay(const QDate& day);
    // The search window ("検索"): opened, or the open one brought forward.
    void OpenSearch();
    // The print window ("印刷") and the export window ("書き出し"): opened, or brought forward.
    RangeOutputWindow* OpenPrint();
    RangeOutputWindow* OpenExport();
    // この日の記録 (Ctrl+Shift+D) and 一年の記録 (Ctrl+Shift+Y): opened, or brought forward.
    void OpenSameDay();
    void OpenYear();

    // The smallest outer size the user can drag the window to.
    static constexpr int kMinTrackWidth = 500;
    static constexpr int kMinTrackHeight = 375;
    // How long a day file that vanished may take to come back (a sync tool's delete and rename)
    // before the window shows the day empty.
    static constexpr int kVanishGraceMs = 200;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;

    // Event handlers, in the order of the event table.
    void OnSysCommand(UINT command);
    void OnPaint();
    QIcon OnQueryDragIcon();
    void OnSelectDay(LRESULT* result);
    void OnSave();
    void OnClear();
    void RefreshInfoPanel();
    void OnSize(UINT type, int cx, int cy);
    void OnGetMinMaxInfo(MinMaxInfo* info);
    void OnDestroy();
    bool DeleteDayFile();

    // The day key and the day file (the working directory's, by the key's name).
    bool MakeDayKey();
    bool LoadDayFile(std::string& text);
    // Writes `text` unless the day file holds it already, keeping in a copy what another program
    // wrote there since it was shown; `result` says what happened.
    bool SaveDayFile(const std::string& text, DayFileStore::GuardedSave* result = nullptr);

    CStatic m_staticCount;
    CStatic m_staticSize;
    CEdit m_editBody;
    CMonthCalCtrl m_calendar;
    CFont m_fontBody;
    QIcon m_hIcon;
    CToolTipCtrl m_toolTip;
    std::string m_strDayKey;
    QTimer m_vanishGrace; // a day file gone, until it comes back or is shown gone

private:
    // MakeDayKey() and then LoadDayFile() into `text`; a failed load puts the previous key back.
    // True when the day file exists.
    bool MakeDayKeyAndLoad(std::string& text);
    // Before a pick: asks whether edits are to be saved. False when the pick must not happen
    // (キャンセル); a failed save throws. Either way the calendar is back on the text's day.
    bool SaveOrDiscardEdits();
    // The text box now holds what its day file holds (`bytes`; none when there is no file).
    void MatchesDayFile(std::optional<std::string> bytes);
    // The text box holds a text that was not begun on what the day file holds now (`now`; none:
    // no file or unreadable), and `base` is what it was begun on.
    void DayFileUnseen(std::optional<std::string> now, const RecoveryBase& base);
    // Whether `text` differs from what the day file held when last loaded or saved.
    bool Edited(const std::string& text) const;
    // Save's work; `tell`: a box says where outside text was kept (not at the close).
    void SaveShownDay(bool tell);
    // The folder changed: marks, the count, and the shown day's file.
    void FolderChanged(const std::vector<std::string>& names, bool lost);
    // The shown day's file, changed by another program: shown at once when the text box holds no
    // edits; with edits, left to the next write, which keeps the other text in a copy. A file
    // that vanished is shown gone only when no new one came within kVanishGraceMs (`settled`).
    void FollowOutsideChange(bool settled = false);
    void ShowOutsideText(std::optional<std::string> now);
    // Ctrl+S, F3 and Shift+F3 (DiaryKeys.h); true when the key was taken.
    bool TakeDiaryKey(const Message& message);
    // Ctrl+Shift+D and Ctrl+Shift+Y; true when the key was taken.
    bool TakeLookBackKey(const Message& message);

    QDate m_dayOfKey;                          // the day m_strDayKey names, for putting the selection back
    std::optional<std::string> m_dayFileBytes; // as last loaded or saved; none: no file
    // The day file's present text was never shown with this text (a restored text over a file
    // changed since, or a first load that failed): the next write keeps it in a copy first.
    bool m_dayFileUnseen = false;
    std::string m_strGoodDayKey; // the day last loaded or saved, for the settings file
    std::unique_ptr<FolderWatch> m_folderWatch;
    std::filesystem::path m_folderAtStart;
    // Where the settings file goes at the close: `settings`, or where it went with a diary folder
    // renamed meanwhile (said in a box); empty when the folder is gone (said too).
    std::string SettingsFileAtClose(const std::string& settings);
    // A locked diary's cipher folder, where a sync tool's changes arrive.
    std::unique_ptr<CipherFolderWatch> m_cipherWatch;
    std::unique_ptr<RecoveryKeeper> m_recovery;
    std::unique_ptr<RecoveredText> m_recovered; // until the start has taken it
    QPointer<SearchWindow> m_searchWindow;
    QPointer<RangeOutputWindow> m_printWindow;
    QPointer<RangeOutputWindow> m_exportWindow;
    QPointer<SameDayWindow> m_sameDayWindow;
    QPointer<YearWindow> m_yearWindow;
    RangeOutputWindow* OpenRangeOutput(QPointer<RangeOutputWindow>& window, bool print);
};
