// About, Connect Repository and the work-in-progress window (see
// zeui_dialogs.h).
#include "zeui_dialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "zeqtui_catalogue.h"
#include "zerc_repcontrol.h"
#include "zeres_ids.h"
#include "zeui_frontend.h"
#include "zeui_logon.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_qt.h"
#include "zest_visible.h"

namespace {

namespace ctl = zeres::ctl;

// The logon dialog that exists at the moment, or null. The constructor sets it, the destructor
// clears it and Current() hands it out; it does not own the dialog.
ZEUI_RepositoryLogonDialog* g_logonDialog = nullptr;

// Overwrites a text's characters before it is let go.
void Wipe(QString& text)
{
    // The fill comes first because clear() lets go of the characters and leaves nothing to
    // overwrite.
    text.fill(QChar(u' '));
    text.clear();
}

}  // namespace

ZEUI_AboutDialog::ZEUI_AboutDialog(QWidget* parent) : Dialog(zeui_catalogue(), zeres::dlg::kAbout, parent) { }

void ZEUI_AboutDialog::onInitDialog()
{
    const ZEST_String notice = zeui_message_text(ZEUI_MSG_ABOUT_NOTICE, qVersion());
    auto* title = itemAs<QLabel>(ctl::kAboutTitle);
    title->setText(zeui_qt_message(ZEUI_MSG_ABOUT, ZERC_PRODUCT_NAME, ZERC_PRODUCT_VERSION, notice));
    // The lines with room around them inside the frame: the box grows to
    // the text, never the text squeezed into the box.
    title->setMargin(title->fontMetrics().height() / 2);
    // Read only after the text and the margin are set, because the label's size hint counts both.
    title->setMinimumSize(title->sizeHint());
    zeui_fit_height(*this);
}

ZEUI_RepositoryLogonDialog::ZEUI_RepositoryLogonDialog(ZEUI_Logon& logon, QWidget* parent)
    : Dialog(zeui_catalogue(), zeres::dlg::kRepositoryLogon, parent), m_logon(logon)
{
    g_logonDialog = this;
    m_user = zeui_qt(logon.User());
    m_password = zeui_qt(logon.Password());
    m_service = zeui_qt(logon.Service());
    // Both buttons are disabled while an attempt runs, so it can be neither started twice nor
    // cancelled halfway. The callback captures this dialog, which is why the destructor takes it
    // back.
    m_logon.OnAttempt([this](bool running) {
        itemAs<QPushButton>(ctl::kOk)->setEnabled(!running);
        itemAs<QPushButton>(ctl::kCancel)->setEnabled(!running);
    });
}

ZEUI_RepositoryLogonDialog::~ZEUI_RepositoryLogonDialog()
{
    m_logon.OnAttempt(nullptr);
    Wipe(m_password);
    if (auto* edit = qobject_cast<QLineEdit*>(item(ctl::kLogonPassword)))
        edit->clear();
    // A dialog created later may have taken the pointer over; only the one still registered clears
    // it.
    if (g_logonDialog == this)
        g_logonDialog = nullptr;
}

ZEUI_RepositoryLogonDialog* ZEUI_RepositoryLogonDialog::Current()
{
    return g_logonDialog;
}

void ZEUI_RepositoryLogonDialog::doDataExchange(zeqtui::DataExchange& dx)
{
    dx.text(ctl::kLogonUser, m_user);
    dx.text(ctl::kLogonPassword, m_password);
    dx.text(ctl::kLogonService, m_service);
}

void ZEUI_RepositoryLogonDialog::onInitDialog()
{
    constexpr int kFields[] = {ctl::kLogonUser, ctl::kLogonPassword, ctl::kLogonService};
    // FirstEmptyField() is used as an index, so kFields must keep the order user, password,
    // service and the result must lie in 0 to 2.
    item(kFields[m_logon.FirstEmptyField()])->setFocus();
}

void ZEUI_RepositoryLogonDialog::ToLogon()
{
    // User and service lose surrounding blanks, so " demo " becomes "demo". The password is passed
    // on as typed, since blanks may belong to it.
    m_logon.User() = zeui_std(m_user.trimmed());
    m_logon.Password() = zeui_std(m_password);
    m_logon.Service() = zeui_std(m_service.trimmed());
    Wipe(m_password);
}

void ZEUI_RepositoryLogonDialog::onOk()
{
    // When the fields cannot be read the dialog stays open and no logon is attempted.
    if (!updateData(true))
        return;
    ToLogon();
    if (m_logon.Ok()) {
        done(ctl::kOk);
        return;
    }
    // Abort in the error message ends the program: the dialog goes too.
    if (zeui_quit_requested()) {
        done(ctl::kCancel);
        return;
    }
    // Nothing runs while the user corrects a field: the progress of the
    // attempt (collecting its messages, say) must not cover the dialog.
    ZEUI_WorkInProgressDialog::HideAll();
}

ZEUI_WorkInProgressDialog::ZEUI_WorkInProgressDialog(QWidget* parent)
    : Dialog(zeui_catalogue(), zeres::dlg::kWorkInProgress, parent)
{
    // Not modal, so the code that reports progress goes on working while the window is up.
    setModal(false);
    auto* icon = itemAs<QLabel>(ctl::kProgressIcon);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(size, size));
    icon->setFixedSize(size, size);
    itemAs<QLabel>(ctl::kProgressText)->setText(QString());
}

ZEUI_WorkInProgressDialog::~ZEUI_WorkInProgressDialog() = default;

void ZEUI_WorkInProgressDialog::SetText(const QString& text)
{
    // Only a hidden window is shown and centred. Later calls just change the text, so a window the
    // user has moved stays where it is.
    if (!isVisible()) {
        show();
        if (parentWidget() == nullptr) {
            if (QScreen* screen = QGuiApplication::primaryScreen())
                move(screen->availableGeometry().center() - rect().center());
        }
    }
    auto* label = itemAs<QLabel>(ctl::kProgressText);
    label->setText(text);
    // Paints at once, because the caller may be busy and not return to the event loop for a while.
    label->repaint();
}

void ZEUI_WorkInProgressDialog::HideAll()
{
    // Searching the application's windows reaches each instance without a list of them. They are
    // hidden, not deleted, so the next SetText() can show them again.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* wip = dynamic_cast<ZEUI_WorkInProgressDialog*>(window))
            wip->hide();
    }
}

QString ZEUI_WorkInProgressDialog::Text() const
{
    return itemAs<QLabel>(ctl::kProgressText)->text();
}

ZEUI_OpenSessionDialog::ZEUI_OpenSessionDialog(std::vector<ZEUI_SessionEntry> sessions, QWidget* parent)
    : Dialog(zeui_catalogue(), zeres::dlg::kOpenSession, parent), m_sessions(std::move(sessions))
{
    auto* list = itemAs<QListWidget>(ctl::kSessionList);
    // A name wider than the list is shown whole, reached by scrolling.
    list->setTextElideMode(Qt::ElideNone);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (const ZEUI_SessionEntry& s : m_sessions)
        list->addItem(zeui_qt(zest_visible(s.name)));
    // Rows are added in the order of m_sessions, so a row number is also the index into it.
    on(ctl::kSessionList, zeqtui::Notify::SelChange, [this](const zeqtui::Event& e) { Choose(e.index); });
    on(ctl::kSessionList, zeqtui::Notify::DoubleClick, [this](const zeqtui::Event&) { onOk(); });
}

void ZEUI_OpenSessionDialog::onInitDialog()
{
    auto* list = itemAs<QListWidget>(ctl::kSessionList);
    // Choose() is not called here, so there is no choice for an empty list.
    if (m_sessions.empty()) {
        item(ctl::kOk)->setEnabled(false);
        list->setEnabled(false);
        item(ctl::kChosenSession)->setEnabled(false);
        return;
    }
    list->setCurrentRow(0);
    list->setFocus();
    // Called directly, so the field is filled without relying on a change notification from the
    // list.
    Choose(0);
}

void ZEUI_OpenSessionDialog::Choose(int index)
{
    // With three sessions only 0 to 2 are taken; -1, as for a lost selection, keeps the earlier
    // choice.
    if (index < 0 || index >= static_cast<int>(m_sessions.size()))
        return;
    m_chosen = index;
    itemAs<QLineEdit>(ctl::kChosenSession)->setText(zeui_qt(zest_visible(m_sessions[index].name)));
}

std::optional<ZEUI_SessionEntry> ZEUI_OpenSessionDialog::Chosen() const
{
    if (m_chosen < 0)
        return std::nullopt;
    // Returns the entry as it was passed in; zest_visible() is applied only to the displayed
    // names.
    return m_sessions[m_chosen];
}
