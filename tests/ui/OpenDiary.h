#pragma once
// What the diary window tests share: the window with its members in reach, a folder fixture that
// records the boxes it asks for, the save question, and typing and pressing a button in it.
#include "CDiaryDlg.h"
#include "DiaryFolder.h"
#include "ModalRun.h"

#include <QPushButton>
#include <QTest>

#include <ostream>

class OpenDiary : public CDiaryDlg {
public:
    using CDiaryDlg::m_calendar;
    using CDiaryDlg::m_editBody;
    using CDiaryDlg::m_fontBody;
    using CDiaryDlg::m_hIcon;
    using CDiaryDlg::m_staticCount;
    using CDiaryDlg::m_staticSize;
    using CDiaryDlg::m_strDayKey;
    using CDiaryDlg::m_vanishGrace;
};

// A message box as the window asked for it.
struct ShownBox {
    QString text;
    QString caption;
    UINT flags;
    bool operator==(const ShownBox&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ShownBox& box) {
    return out << box.text.toStdString() << " | " << box.caption.toStdString() << " | " << box.flags;
}

// A diary folder whose boxes are recorded whole and answered with `answer`.
class AskingDiaryFolder : public DiaryFolder {
protected:
    void SetUp() override {
        DiaryFolder::SetUp();
        SetMessageBoxHook([this](const QString& text, const QString& caption, UINT flags) {
            shown.push_back({text, caption, flags});
            return answer;
        });
    }

    std::vector<ShownBox> shown;
    int answer = IDNO;
};

// Before a pick takes the window away from an edited text.
inline ShownBox SaveQuestion(const char* key) {
    return {QStringLiteral("ファイル: %1.txt は変更されています。\n保存しますか?").arg(QLatin1String(key)),
            QStringLiteral("確認"), MB_YESNOCANCEL | MB_ICONQUESTION};
}

// At the end of the text, as after a click below the last line.
inline void Type(OpenDiary& diary, const QString& text) {
    diary.m_editBody.GetSafeHwnd()->setFocus();
    QTest::keyClick(KeyTarget(diary), Qt::Key_End, Qt::ControlModifier);
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, KeyTarget(diary), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

inline void Click(OpenDiary& diary, int id) {
    qobject_cast<QPushButton*>(diary.GetDlgItem(id)->GetSafeHwnd())->click();
}
