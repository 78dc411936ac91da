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

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CipherFolderWatch;
class FolderWatch;
class RecoveryKeeper;
struct RecoveredText;
class SearchWindow;
class RangeOutputWindow;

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

    // The smallest outer size the user can drag the window to.
    static constexpr int kMinTrackWidth = 500;
    static constexpr int kMinTrackHeight = 375;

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

private:
    // MakeDayKey() and then LoadDayFile() into `text`; a failed load puts the previous key back.
    // True when the day file exists.
    bool MakeDayKeyAndLoad(std::string& text);
    // Before a pick: asks whether edits are to be saved. False when the pick must not happen
    // (キャンセル); a failed save throws. Either way the calendar is back on the text's day.
    bool SaveOrDiscardEdits();
    // The text box now holds what its day file holds (`bytes`; none when there is no file).
    void MatchesDayFile(std::optional<std::string> bytes);
    // Whether `text` differs from what the day file held when last loaded or saved.
    bool Edited(const std::string& text) const;
    // Save's work; `tell`: a box says where outside text was kept (not at the close).
    void SaveShownDay(bool tell);
    // The folder changed: marks, the count, and the shown day's file.
    void FolderChanged(const std::vector<std::string>& names, bool lost);
    // The shown day's file, changed by another program: shown at once when the text box holds no
    // edits; with edits, left to the next write, which keeps the other text in a copy.
    void FollowOutsideChange();
    // Ctrl+S, F3 and Shift+F3 (DiaryKeys.h); true when the key was taken.
    bool TakeDiaryKey(const Message& message);

    QDate m_dayOfKey;                          // the day m_strDayKey names, for putting the selection back
    std::optional<std::string> m_dayFileBytes; // as last loaded or saved; none: no file
    std::unique_ptr<FolderWatch> m_folderWatch;
    // A locked diary's cipher folder, where a sync tool's changes arrive.
    std::unique_ptr<CipherFolderWatch> m_cipherWatch;
    std::unique_ptr<RecoveryKeeper> m_recovery;
    std::unique_ptr<RecoveredText> m_recovered; // until the start has taken it
    QPointer<SearchWindow> m_searchWindow;
    QPointer<RangeOutputWindow> m_printWindow;
    QPointer<RangeOutputWindow> m_exportWindow;
    RangeOutputWindow* OpenRangeOutput(QPointer<RangeOutputWindow>& window, bool print);
};
