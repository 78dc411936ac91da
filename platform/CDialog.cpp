/*
 * Runs template-based modal dialogs on Qt widgets. DoModal builds the window and controls from the
 * template, disables the owner and installs an application-wide input filter. It calls
 * OnInitDialog, shows the window, and runs a local QEventLoop until EndDialog exits it. Teardown
 * then reverses those steps and destroys the window. Control signals are turned into command or
 * notify messages sent to the dialog. DDX_Control attaches members to control widgets and records
 * them so DestroyDialog can detach them. Placement that needs the outer frame size waits for
 * FrameBecameKnown. The shared RunningDialogs list lets EndAllForSessionEnd close every run.
 */
#include "CDialog.h"

#include "CWinApp.h"
#include "DialogControlFactory.h"
#include "DialogTemplate.h"
#include "ErrorGuard.h"
#include "ModalInputFilter.h"
#include "Resources.h"
#include "SessionEnd.h"
#include "WindowWidget.h"

#include "BodyEdit.h"
#include "MonthCalendar.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QInputMethod>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {
// Dialogs currently inside DoModal, pushed when the run starts and erased when it ends, so the
// last entry is the innermost.
std::vector<CDialog*>& RunningDialogs() {
    static std::vector<CDialog*> dialogs;
    return dialogs;
}

// All bits of ws::CAPTION must be set for a titled window. Otherwise the window gets no title, and
// it is frameless only with ws::POPUP. With a caption, the system menu with close button, minimise
// and maximise each follow their own style bit.
Qt::WindowFlags FlagsFor(std::uint32_t style) {
    Qt::WindowFlags flags = Qt::Window;
    if ((style & ws::CAPTION) != ws::CAPTION) {
        if ((style & ws::POPUP) != 0) {
            flags |= Qt::FramelessWindowHint;
        }
        return flags;
    }
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if ((style & ws::SYSMENU) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if ((style & ws::MINIMIZEBOX) != 0) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if ((style & ws::MAXIMIZEBOX) != 0) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}
} // namespace

CDialog::CDialog(int templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

// Chains to CWnd's map: IDOK and IDCANCEL commands reach OnOK and OnCancel, so a button with
// either id or a close request ends the dialog.
const MessageMap* CDialog::ThisMessageMap() {
    static const MessageMapEntry entries[] = {
        MapCommand<&CDialog::OnOK>(IDOK),
        MapCommand<&CDialog::OnCancel>(IDCANCEL),
    };
    static const MessageMap map{CWnd::ThisMessageMap(), entries};
    return &map;
}

const MessageMap* CDialog::GetMessageMap() const {
    return ThisMessageMap();
}

LRESULT CDialog::DefWindowProc(Message& message) {
    if (message.message == WM_CLOSE) {
        // A dialog's close request is its cancel command.
        SendMessage(Message::Command(IDCANCEL));
        return 0;
    }
    return CWnd::DefWindowProc(message);
}

// Loads the bindings first, so members bound by DDX_Control in an override are attached before
// derived code uses them.
bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialog::DoDataExchange(CDataExchange*) {}

// The result is true whatever DoDataExchange did; the flag only tells the exchange its direction.
bool CDialog::UpdateData(bool saveAndValidate) {
    CDataExchange dx{this, saveAndValidate};
    DoDataExchange(&dx);
    return true;
}

void CDialog::OnOK() {
    if (!UpdateData(true)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// Safe to call before the loop starts, for example from OnInitDialog. m_ended then makes DoModal
// skip the loop, and the result is still returned.
void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    m_ended = true;
    if (m_loop != nullptr) {
        m_loop->exit(result);
    }
}

CWnd* CDialog::GetDlgItem(int id) const {
    for (const Control& control : m_controls) {
        // A control whose widget has been deleted (its QPointer is now null) is passed over, so
        // its id yields null.
        if (control.definition->id == id && control.widget) {
            return control.item.get();
        }
    }
    return nullptr;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& member) {
    CDialog* dialog = dx->m_pDlgWnd;
    // A member already attached is left alone, so calling UpdateData again does not bind twice. An
    // id with no built control leaves the member unbound.
    if (member.GetSafeHwnd() != nullptr) {
        return;
    }
    if (const CWnd* item = dialog->GetDlgItem(id)) {
        member.Attach(item->GetSafeHwnd());
        // Recorded so that DestroyDialog detaches the member before its widget goes away with the
        // window.
        dialog->m_bound.push_back(&member);
    }
}

INT_PTR CDialog::DoModal() {
    const DialogTemplate* dialogTemplate = Resources::FindDialog(m_nIDTemplate);
    // A window already present means this dialog is running, so a second DoModal on it returns -1.
    // So does a missing template or an ending session.
    if (dialogTemplate == nullptr || GetSafeHwnd() != nullptr || SessionEnding()) {
        return -1;
    }
    CWinApp* app = AfxGetApp();
    CWnd* owner = m_pParentWnd;
    if (owner == nullptr && app != nullptr && app->m_pMainWnd != this) {
        owner = app->m_pMainWnd;
    }
    // An owner without a window, or with a hidden one, is dropped, so the dialog is never made
    // transient for or centred over an invisible window.
    if (owner != nullptr &&
        (owner->GetSafeHwnd() == nullptr || !owner->GetSafeHwnd()->window()->isVisible())) {
        owner = nullptr;
    }
    m_ended = false;
    m_nModalResult = -1;
    CreateFromTemplate(*dialogTemplate, owner);

    // The owner takes no input while its dialog runs.
    QPointer<QWidget> ownerWindow = owner != nullptr ? owner->GetSafeHwnd()->window() : nullptr;
    // Only an owner that is enabled now is disabled and later re-enabled. A nested dialog
    // therefore does not re-enable an owner that an outer dialog disabled.
    const bool disableOwner = ownerWindow && ownerWindow->isEnabled();
    if (disableOwner) {
        ownerWindow->setEnabled(false);
    }

    RunningDialogs().push_back(this);
    // The application-wide filter is installed for the run and removed right after the loop,
    // before the window is torn down.
    m_inputFilter = std::make_unique<ModalInputFilter>(*this);
    qApp->installEventFilter(m_inputFilter.get());

    bool focusFirst = false;
    // OnInitDialog may end the dialog or destroy its window, so both are checked before showing it
    // and entering the loop.
    RunGuarded(this, [&] { focusFirst = OnInitDialog(); });
    if (GetSafeHwnd() != nullptr && !m_ended) {
        // Centred only when the program has not moved the window itself and it is not already
        // shown.
        if (owner != nullptr && !WasMovedByProgram() && !IsWindowVisible()) {
            CentreOverOwner(*owner);
        }
        if ((GetStyle() & ws::VISIBLE) != 0) {
            if (!IsWindowVisible()) {
                if (owner == nullptr && !WasMovedByProgram()) {
                    PlaceOuterAtTemplate();
                }
                ShowWindow(SW_SHOWNORMAL);
            }
        } else {
            // Shown once the run first finds nothing waiting, as a window without WS_VISIBLE is.
            QTimer::singleShot(0, GetSafeHwnd(), [this] { ShowQueued(); });
        }
        if (focusFirst) {
            FocusFirstTabStop();
        }
        QEventLoop loop;
        // m_loop lets EndDialog exit this loop and IsModalRunning report the run. It is cleared
        // before the loop object goes out of scope.
        m_loop = &loop;
        // An EndDialog during the showing or focusing above has already set m_ended; exec would
        // otherwise wait for an exit that never comes.
        if (!m_ended) {
            loop.exec(QEventLoop::DialogExec);
        }
        m_loop = nullptr;
    }

    // Clearing this makes a later FrameBecameKnown skip re-centring over the owner.
    m_centredOver = nullptr;
    qApp->removeEventFilter(m_inputFilter.get());
    m_inputFilter.reset();
    std::erase(RunningDialogs(), this);

    // Timers are killed before the window is hidden and destroyed, so none fires into a dialog
    // whose run is over.
    KillAllTimers();
    bool wasActive = false;
    if (QWidget* window = GetSafeHwnd()) {
        // What an input method is still composing never became the window's text: dropped here, or
        // hiding the focus would commit it into the text box, to be saved by the destruction.
        for (BodyEdit* edit : window->findChildren<BodyEdit*>()) {
            edit->dropInputMethodCommits();
        }
        if (window->isAncestorOf(QApplication::focusWidget())) {
            QGuiApplication::inputMethod()->reset();
        }
        // The placement stays readable while the window, already hidden, handles its destruction.
        SnapshotPlacement();
        // Read before hide, because hiding changes which window is active. It decides whether the
        // owner gets activation back.
        wasActive = window->isActiveWindow();
        window->hide();
    }
    // The owner is re-enabled only if this run disabled it and its widget still exists, as the
    // QPointer tells.
    if (disableOwner && ownerWindow) {
        ownerWindow->setEnabled(true);
        if (wasActive) {
            ownerWindow->activateWindow();
        }
    }
    // m_nModalResult is untouched by the destruction, so the value set by EndDialog is returned.
    DestroyDialog();
    return m_nModalResult;
}

void CDialog::ShowQueued() {
    QWidget* window = GetSafeHwnd();
    // Skipped when the dialog has already ended, lost its window, or was shown by its own code in
    // the meantime.
    if (window == nullptr || m_ended || window->isVisible()) {
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
    if (window->focusWidget() == nullptr) {
        window->setFocus(Qt::OtherFocusReason);
    }
}

// Builds the top-level window: flags from the style, ownership, the template font and its dialog
// units, the caption, and the client rectangle converted from dialog units. The result is always
// true.
bool CDialog::CreateFromTemplate(const DialogTemplate& dialogTemplate, CWnd* owner) {
    m_template = &dialogTemplate;
    auto* window = new WindowWidget(*this);
    Qt::WindowFlags flags = FlagsFor(dialogTemplate.style);
    if (owner != nullptr) {
        // A dialog of its owner: the window manager keeps it above the owner, which it disables, so
        // that a click on the owner cannot bury the dialog under it.
        flags = (flags & ~Qt::WindowType_Mask) | Qt::Dialog;
    }
    window->setWindowFlags(flags);
    // A close does not delete the widget; destruction stays with DestroyDialog at the end of
    // DoModal.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    if (owner != nullptr) {
        // Owned, not a child: Qt would disable a child together with its disabled owner.
        window->winId();
        if (QWindow* ownerHandle = owner->GetSafeHwnd()->window()->windowHandle()) {
            window->windowHandle()->setTransientParent(ownerHandle);
        }
    }
    const QFont font = TemplateFont(dialogTemplate);
    window->setFont(font);
    const DialogBaseUnits units = BaseUnitsOf(font);
    // Without a thick frame the dialog cannot be resized; its size is fixed at the template's
    // client size.
    const bool fixedSize = (dialogTemplate.style & ws::THICKFRAME) == 0;
    CreateTopLevel(window, dialogTemplate.style, dialogTemplate.exStyle, fixedSize);
    window->setWindowTitle(QString::fromUtf8(dialogTemplate.caption.data(),
                                             static_cast<qsizetype>(dialogTemplate.caption.size())));
    const QRect client =
        DialogToPixels(units, dialogTemplate.x, dialogTemplate.y, dialogTemplate.cx, dialogTemplate.cy);
    if (fixedSize) {
        window->setFixedSize(client.size());
    }
    window->setGeometry(client);

    // As the window system does: the size limits and the first size change come before the controls.
    QueryMinMaxInfo();
    ReportClientSize(true);
    CreateControls(dialogTemplate);
    return true;
}

// Controls the factory cannot build are skipped, so GetDlgItem returns null for their ids. Each
// built widget gets its own CWnd wrapper. Labels are matched to text boxes only after all controls
// exist.
void CDialog::CreateControls(const DialogTemplate& dialogTemplate) {
    const DialogBaseUnits units = BaseUnitsOf(GetSafeHwnd()->font());
    m_controls.clear();
    for (const DialogControl& definition : dialogTemplate.controls) {
        QWidget* widget = CreateDialogControl(definition, GetSafeHwnd(), units);
        if (widget == nullptr) {
            continue;
        }
        auto item = std::make_unique<CWnd>();
        item->Attach(widget);
        m_controls.push_back({&definition, widget, std::move(item)});
        ConnectNotifications(m_controls.back());
    }
    std::vector<std::pair<const DialogControl*, QWidget*>> built;
    for (const Control& control : m_controls) {
        built.emplace_back(control.definition, control.widget);
    }
    NameTextBoxesByTheirLabels(built);
}

// Qt signals become messages. A button click becomes a command with its id, a user edit of a
// BodyEdit becomes EN_CHANGE, and a calendar pick becomes an MCN_SELECT notify. Each lambda uses
// its widget as context, so the connection ends when the widget is deleted.
void CDialog::ConnectNotifications(const Control& control) {
    const int id = control.definition->id;
    QWidget* widget = control.widget;
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QObject::connect(button, &QPushButton::clicked, button,
                         [this, id] { SendMessage(Message::Command(id)); });
    } else if (auto* edit = qobject_cast<BodyEdit*>(widget)) {
        QObject::connect(edit, &BodyEdit::userEdited, edit,
                         [this, id] { SendMessage(Message::Command(id, EN_CHANGE)); });
    } else if (auto* calendar = qobject_cast<MonthCalendar*>(widget)) {
        QObject::connect(calendar, &MonthCalendar::picked, calendar,
                         [this, id] { SendMessage(Message::Notify(id, MCN_SELECT)); });
    }
}

// The window is destroyed first, then bound members are detached and the wrappers cleared. Members
// therefore never keep a widget that no longer exists.
void CDialog::DestroyDialog() {
    DestroyWindow();
    for (CWnd* member : m_bound) {
        member->Detach();
    }
    m_bound.clear();
    m_controls.clear();
}

// For a minimised owner, the target is the work area of the screen under its restored geometry's
// centre. The fallbacks are the owner's screen, then the primary screen, and 640×480 when no
// screen is known.
void CDialog::CentreOverOwner(CWnd& owner) {
    QWidget* ownerWindow = owner.GetSafeHwnd()->window();
    QRect over = owner.GetWindowRect();
    if (owner.IsIconic()) {
        // Over the work area of the screen on which the owner would be restored.
        const QRect normal = ownerWindow->normalGeometry();
        over = QRect();
        if (const QScreen* screen = QGuiApplication::screenAt(normal.center())) {
            over = screen->availableGeometry();
        }
    }
    const QScreen* screen = ownerWindow->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect work = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    if (!over.isValid()) {
        over = work;
    }
    const QRect outer = GetWindowRect();
    const auto toRect = [](const QRect& r) {
        return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    };
    const Point at = CentreWithin(outer.width(), outer.height(), toRect(over), toRect(work));
    const bool framed = (GetStyle() & ws::CAPTION) != 0 || (GetStyle() & ws::THICKFRAME) != 0;
    if (framed && !FrameKnown()) {
        // The template gives the client's size; the outer one is known only once the window manager
        // has framed the window. Placed by the client for now, centred again then.
        GetSafeHwnd()->setGeometry(QRect(QPoint(at.x, at.y), GetSafeHwnd()->size()));
        m_centredOver = &owner;
        AwaitFrame();
        return;
    }
    m_centredOver = nullptr;
    MoveWindow(at.x, at.y, outer.width(), outer.height(), false);
}

void CDialog::PlaceOuterAtTemplate() {
    const bool framed = (GetStyle() & ws::CAPTION) != 0 || (GetStyle() & ws::THICKFRAME) != 0;
    if (!framed) {
        return;
    }
    // The template's position was given to the client; the window system puts the outer rectangle
    // there, so that a window at 0, 0 keeps its title bar on the screen.
    const QPoint at = GetSafeHwnd()->geometry().topLeft();
    if (FrameKnown()) {
        const QRect outer = GetWindowRect();
        MoveWindow(at.x(), at.y(), outer.width(), outer.height(), false);
        return;
    }
    // Kept for FrameBecameKnown, which moves the outer rectangle here unless the program has moved
    // the window by then.
    m_outerAtTemplate = at;
    AwaitFrame();
}

// Runs once the frame size is known. It applies a pending template placement and re-centres only
// while the run is still going and nothing moved the window. It clears both pending states, so
// each happens at most once.
void CDialog::FrameBecameKnown() {
    if (m_outerAtTemplate && !m_ended && !WasMovedByProgram()) {
        const QRect outer = GetWindowRect();
        MoveWindow(m_outerAtTemplate->x(), m_outerAtTemplate->y(), outer.width(), outer.height(), false);
    }
    m_outerAtTemplate.reset();
    if (m_centredOver != nullptr && m_loop != nullptr && !m_ended && !WasMovedByProgram()) {
        CentreOverOwner(*m_centredOver);
    }
    m_centredOver = nullptr;
}

void CDialog::EndAllForSessionEnd() {
    // Boxes first: their loops are nested inside the dialogs' handlers.
    for (int guard = 0; guard < 16; ++guard) {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (modal == nullptr) {
            break;
        }
        modal->reject();
    }
    // A copy is iterated, because each close ends a run that erases itself from the list. Walking
    // from the back closes the innermost dialog first.
    const std::vector<CDialog*> running = RunningDialogs();
    for (auto it = running.rbegin(); it != running.rend(); ++it) {
        (*it)->SendMessage(Message::SysCommand(SC_CLOSE));
    }
}
