#pragma once
// A modal dialog made from a dialog template. DoModal() creates the window and its controls, runs
// OnInitDialog(), runs a nested event loop until EndDialog(), then hides the window and destroys it
// (WM_DESTROY reaches the table while the controls still exist) and returns EndDialog's result.
#include "CDataExchange.h"
#include "CWnd.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

struct DialogControl;
struct DialogTemplate;
class QEventLoop;
class QObject;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

class CDialog : public CWnd {
public:
    // With no parent, the owner is the application's main window, unless that is this dialog.
    explicit CDialog(int templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // -1 without a window when the template cannot be used.
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    // True from the start of the run until EndDialog().
    bool IsModalRunning() const { return m_loop != nullptr && !m_ended; }

    // Binds (load) or exchanges back (save) the members; false when the exchange failed.
    bool UpdateData(bool saveAndValidate = true);

    // The control with that id, or null.
    CWnd* GetDlgItem(int id) const;

    // The accept step (data exchange, save direction, then IDOK) and the cancel step.
    virtual void OnOK();
    virtual void OnCancel();

    // Default: the dialog's keyboard handling (Escape, Enter, Tab, Alt+letter).
    bool PreTranslateMessage(Message& message) override;

    static const MessageMap* ThisMessageMap();
    const MessageMap* GetMessageMap() const override;

    // Ends every running dialog, innermost first, as their close requests do; dialogs started
    // after this return -1 at once. For the end of the user's session.
    static void EndAllForSessionEnd();

protected:
    // True: the platform puts the focus on the first control in tab order.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(CDataExchange* dx);

    LRESULT DefWindowProc(Message& message) override;

    int m_nIDTemplate;
    CWnd* m_pParentWnd;

private:
    friend void DDX_Control(CDataExchange* dx, int id, CWnd& member);
    friend class ModalInputFilter;

    struct Control {
        const DialogControl* definition;
        QPointer<QWidget> widget;
        std::unique_ptr<CWnd> item; // what GetDlgItem hands out
    };

    bool CreateFromTemplate(const DialogTemplate& dialogTemplate, CWnd* owner);
    void CreateControls(const DialogTemplate& dialogTemplate);
    void ConnectNotifications(const Control& control);
    void DestroyDialog();
    void CentreOverOwner(CWnd& owner);
    void PlaceOuterAtTemplate();
    void FrameBecameKnown() override;
    void ShowQueued();

    // Keyboard handling.
    bool IsDialogMessage(Message& message);
    const Control* ControlContaining(const QWidget* widget) const;
    const Control* DefaultButton() const;
    void MoveFocus(bool forward);
    void FocusFirstTabStop();
    bool PressMnemonic(QChar letter);

    const DialogTemplate* m_template = nullptr;
    std::vector<Control> m_controls;
    std::vector<CWnd*> m_bound;
    QEventLoop* m_loop = nullptr;
    bool m_ended = false;
    int m_nModalResult = -1;
    std::unique_ptr<QObject> m_inputFilter;
    // Centred over this owner while the frame was not known: centred again once it is.
    CWnd* m_centredOver = nullptr;
    // A window that nothing placed: its outer top-left goes to the template's position once the
    // frame is known.
    std::optional<QPoint> m_outerAtTemplate;
};
