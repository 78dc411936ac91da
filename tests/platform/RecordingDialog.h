/*
 * A test dialog, built on the IDD_DIARY template by default, that appends to commands each id or
 * code reaching its table or OnOK/OnCancel, then lets CDialog carry on. Tests can set initDialog
 * to replace what OnInitDialog returns, and onDestroy to run code while the window is being
 * destroyed. DoDataExchange binds m_editBody only when the template has an IDC_BODY control, so
 * templates without one also work.
 */
#pragma once
// A dialog that records the commands and notifications reaching its table.
#include "CDialog.h"
#include "CEdit.h"
#include "resource.h"

#include <functional>
#include <vector>

class RecordingDialog : public CDialog {
public:
    explicit RecordingDialog(int templateId = IDD_DIARY, CWnd* parent = nullptr)
        : CDialog(templateId, parent) {}

    std::vector<int> commands;        // ids; EN_CHANGE and MCN_SELECT recorded as their codes
    std::function<bool()> initDialog; // replaces OnInitDialog's answer when set
    std::function<void()> onDestroy;
    CEdit m_editBody;

    static const MessageMap* ThisMessageMap() {
        static const MessageMapEntry entries[] = {
            MapCommand<&RecordingDialog::OnSave>(IDC_SAVE),
            MapCommand<&RecordingDialog::OnDelete>(IDC_DELETE),
            MapCommand<&RecordingDialog::OnClear>(IDC_CLEAR),
            MapCommandCode<&RecordingDialog::OnBodyChange>(EN_CHANGE, IDC_BODY),
            MapNotify<&RecordingDialog::OnPick>(MCN_SELECT, IDC_CALENDAR),
            MapDestroy<&RecordingDialog::OnDestroy>(),
        };
        // Chained to CDialog's table, so IDOK, IDCANCEL and the close request still reach OnOK and
        // OnCancel.
        static const MessageMap map{CDialog::ThisMessageMap(), entries};
        return &map;
    }
    const MessageMap* GetMessageMap() const override { return ThisMessageMap(); }

    void OnOK() override {
        commands.push_back(IDOK);
        // Calls the base so the dialog still ends after recording.
        CDialog::OnOK();
    }
    void OnCancel() override {
        commands.push_back(IDCANCEL);
        CDialog::OnCancel();
    }

protected:
    void DoDataExchange(CDataExchange* dx) override {
        if (GetDlgItem(IDC_BODY) != nullptr) {
            DDX_Control(dx, IDC_BODY, m_editBody);
        }
    }
    bool OnInitDialog() override {
        // The base always runs first, even when initDialog replaces its answer.
        const bool focus = CDialog::OnInitDialog();
        return initDialog ? initDialog() : focus;
    }
    void OnSave() { commands.push_back(IDC_SAVE); }
    void OnDelete() { commands.push_back(IDC_DELETE); }
    void OnClear() { commands.push_back(IDC_CLEAR); }
    void OnBodyChange() { commands.push_back(EN_CHANGE); }
    void OnPick(LRESULT* result) {
        commands.push_back(MCN_SELECT);
        *result = 0;
    }
    void OnDestroy() {
        // The base runs before the test's callback, and the window still exists while onDestroy
        // runs.
        CDialog::OnDestroy();
        if (onDestroy) {
            onDestroy();
        }
    }
};
