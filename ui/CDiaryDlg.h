#pragma once
// The diary window: the month calendar, the text box, the information panel and the Save, Delete
// and Clear buttons, laid out again at every size change.
#include "CDialog.h"
#include "CEdit.h"
#include "CFont.h"
#include "CMonthCalCtrl.h"
#include "CStatic.h"
#include "CToolTipCtrl.h"

#include <QDate>
#include <QIcon>
#include <QPointer>

#include <memory>
#include <string>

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
    bool SaveDayFile(const std::string& text);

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
    void MakeDayKeyAndLoad(std::string& text);
    // Before a pick: asks whether edits are to be saved. False when the pick must not happen
    // (キャンセル); a failed save throws. Either way the calendar is back on the text's day.
    bool SaveOrDiscardEdits();
    // The text box now holds what its day file holds (`bytes`; empty when there is none).
    void MatchesDayFile(std::string bytes);
    // Ctrl+S, F3 and Shift+F3 (DiaryKeys.h); true when the key was taken.
    bool TakeDiaryKey(const Message& message);

    QDate m_dayOfKey; // the day m_strDayKey names, for putting the selection back
    std::unique_ptr<RecoveryKeeper> m_recovery;
    std::unique_ptr<RecoveredText> m_recovered; // until the start has taken it
    QPointer<SearchWindow> m_searchWindow;
    QPointer<RangeOutputWindow> m_printWindow;
    QPointer<RangeOutputWindow> m_exportWindow;
    RangeOutputWindow* OpenRangeOutput(QPointer<RangeOutputWindow>& window, bool print);
};
