// The diary window's keys beyond the dialog's own: Ctrl+S, F3 and Shift+F3.
#include "CDiaryDlg.h"

#include "DiaryKeys.h"
#include "SearchWindow.h"
#include "resource.h"

#include <QKeyEvent>
#include <QPushButton>

bool CDiaryDlg::TakeDiaryKey(const Message& message) {
    if (message.message != WM_KEYDOWN || message.event == nullptr) {
        return false;
    }
    switch (DiaryKeyOf(*static_cast<const QKeyEvent*>(message.event))) {
    case DiaryKey::Save: {
        // The Save button's own press, as Alt+S gives it (nothing when the button cannot be
        // pressed), but the focus stays where the person types.
        CWnd* save = GetDlgItem(IDC_SAVE);
        auto* button = save != nullptr ? qobject_cast<QPushButton*>(save->GetSafeHwnd()) : nullptr;
        if (button != nullptr && button->isEnabled() && button->isVisibleTo(button->window())) {
            button->click();
        }
        return true;
    }
    case DiaryKey::NextMatch:
    case DiaryKey::PreviousMatch:
        // The last search's query, also once its window is closed; before any search, nothing.
        if (m_searchWindow != nullptr) {
            m_searchWindow->StepMatch(DiaryKeyOf(*static_cast<const QKeyEvent*>(message.event)) ==
                                      DiaryKey::NextMatch);
            return true;
        }
        break;
    case DiaryKey::None:
        break;
    }
    return false;
}
