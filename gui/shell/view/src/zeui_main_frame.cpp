// The main window (see zeui_main_frame.h).
#include "zeui_main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "zemm_message.h"
#include "zeqtui_catalogue.h"
#include "zeres_ids.h"
#include "zeui_exit.h"
#include "zeui_frontend.h"
#include "zeui_process.h"
#include "zeui_qt.h"

namespace {

namespace cmd = zeres::cmd;

// The toolbar: a command and its image in strip 128 (-1: a separator).
struct ToolButton {
    int command;
    int image;
};
constexpr ToolButton kToolButtons[] = {
    {cmd::kFileNew, 0},       {cmd::kFileOpen, 1}, {0, -1}, {cmd::kAppAbout, 2}, {cmd::kContextHelp, 3}, {0, -1},
    {cmd::kCancelProcess, 4},
};

// The status text and the tooltip of a command's prompt ("status\ntip").
void SetPrompt(QAction* action, int command)
{
    const std::optional<QString> prompt = zeui_catalogue().findString(command);
    if (!prompt)
        return;
    const qsizetype newline = prompt->indexOf(QLatin1Char('\n'));
    action->setStatusTip(newline < 0 ? *prompt : prompt->left(newline));
    action->setToolTip(newline < 0 ? QString() : prompt->mid(newline + 1));
}

void CollectActions(QMenu* menu, std::vector<QAction*>& out)
{
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu())
            CollectActions(sub, out);
        else if (!action->isSeparator())
            out.push_back(action);
    }
}

}  // namespace

ZEUI_MainFrame::ZEUI_MainFrame(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(zeui_catalogue().string(zeres::str::kAppTitle));
    setWindowIcon(zeui_catalogue().icon(zeres::icon::kApplication));
    BuildMenus();
    BuildKeys();
    BuildToolBar();
    BuildStatusBar();
    SetHandler(cmd::kViewToolbar, [this] { m_toolBar->setVisible(!m_toolBar->isVisible()); });
    SetHandler(cmd::kViewStatusBar, [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    UpdateCommands();
}

ZEUI_MainFrame::~ZEUI_MainFrame() = default;

void ZEUI_MainFrame::Track(QAction* action, int command)
{
    m_actions.emplace(command, action);
    connect(action, &QAction::triggered, this, [this, command] { Command(command); });
}

void ZEUI_MainFrame::BuildMenus()
{
    zeui_catalogue().fillMenuBar(zeres::menu::kMain, menuBar());
    for (QAction* top : menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (menu == nullptr)
            continue;
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
        // A closed menu's item tip does not stay in the status bar.
        connect(menu, &QMenu::aboutToHide, this, [this] { statusBar()->clearMessage(); });
        std::vector<QAction*> actions;
        CollectActions(menu, actions);
        for (QAction* action : actions)
            Track(action, action->data().toInt());
    }
    for (int bar : {cmd::kViewToolbar, cmd::kViewStatusBar}) {
        if (QAction* action = Action(bar)) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
}

void ZEUI_MainFrame::BuildKeys()
{
    for (const zeqtui::Shortcut& key : zeui_catalogue().shortcuts(zeres::accel::kMain)) {
        auto* action = new QAction(this);
        action->setShortcut(key.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        Track(action, key.command);
    }
}

void ZEUI_MainFrame::BuildToolBar()
{
    m_toolBar = addToolBar(QString());
    m_toolBar->setObjectName(QStringLiteral("toolbar"));
    m_toolBar->setMovable(false);
    const QList<QPixmap> images = zeui_catalogue().imageList({zeres::bmp::kMainToolbar});
    for (const ToolButton& b : kToolButtons) {
        if (b.image < 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = m_toolBar->addAction(QIcon(images.value(b.image)), QString());
        action->setData(b.command);
        SetPrompt(action, b.command);
        Track(action, b.command);
    }
}

void ZEUI_MainFrame::BuildStatusBar()
{
    m_statusPane = new QLabel(zeui_catalogue().findString(zeres::str::kIdlePrompt).value_or(QString()), this);
    m_processPane = new QLabel(QStringLiteral(" "), this);
    m_processPane->setFrameShape(QFrame::Panel);
    m_processPane->setFrameShadow(QFrame::Sunken);
    // Room for the indicator's own text.
    const QString indicator = zeui_catalogue().findString(zeres::str::kBackgroundProcess).value_or(QString());
    m_processPane->setMinimumWidth(m_processPane->fontMetrics().horizontalAdvance(indicator) + 12);
    statusBar()->addWidget(m_statusPane, 1);
    statusBar()->addPermanentWidget(m_processPane);
}

void ZEUI_MainFrame::SetHandler(int command, std::function<void()> handler)
{
    m_handlers[command] = std::move(handler);
    UpdateCommands();
}

void ZEUI_MainFrame::SetContextSource(std::function<ZEUI_CommandContext()> source)
{
    m_context = std::move(source);
    UpdateCommands();
}

bool ZEUI_MainFrame::Enabled(int command) const
{
    if (m_handlers.find(command) == m_handlers.end())
        return false;
    ZEUI_CommandContext context = m_context ? m_context() : ZEUI_CommandContext{};
    context.processRunning = ZEUI_RunningProcess::Depth() > 0;
    return zeui_command_enabled(command, context);
}

void ZEUI_MainFrame::UpdateCommands()
{
    for (const auto& [command, action] : m_actions)
        action->setEnabled(Enabled(command));
}

void ZEUI_MainFrame::SetCommandCheck(std::function<void()> check)
{
    m_check = std::move(check);
}

void ZEUI_MainFrame::Check()
{
    // The check may show a message, whose end activates this window again;
    // under a modal window of this program, or while a command runs (and
    // pumps the events), the window's state stays as it is until that ends.
    if (!m_check || m_checking || m_commands > 0 || QApplication::activeModalWidget() != nullptr)
        return;
    m_checking = true;
    m_check();
    m_checking = false;
}

void ZEUI_MainFrame::CheckLater()
{
    QTimer::singleShot(0, this, [this] { Check(); });
}

bool ZEUI_MainFrame::Command(int command)
{
    Check();
    if (!Enabled(command))
        return false;
    const ZEUI_CommandRow* row = zeui_command_row(command);
    if (row != nullptr && row->guarded && zeui_is_process_running(true))
        return false;
    // A command started while none runs begins with no pending message: a
    // warning an earlier command left behind is not this one's, and its
    // details show only its own.
    if (ZEUI_RunningProcess::Current() == 0)
        ZEMM_Message::Purge();
    // A copy: the handler may replace itself.
    const std::function<void()> handler = m_handlers[command];
    ++m_commands;
    try {
        handler();
    } catch (...) {
        --m_commands;
        throw;
    }
    --m_commands;
    UpdateCommands();
    return true;
}

QAction* ZEUI_MainFrame::Action(int command) const
{
    const auto it = m_actions.find(command);
    return it == m_actions.end() ? nullptr : it->second;
}

void ZEUI_MainFrame::SetView(QWidget* view)
{
    m_view = view;
    setCentralWidget(view);
}

void ZEUI_MainFrame::SetStatusText(const QString& text)
{
    m_statusPane->setText(text);
    m_statusPane->repaint();
}

void ZEUI_MainFrame::SetProcessText(const QString& text)
{
    m_processPane->setText(text.isEmpty() ? QStringLiteral(" ") : text);
    m_processPane->repaint();
}

QString ZEUI_MainFrame::StatusText() const
{
    return m_statusPane->text();
}

QString ZEUI_MainFrame::ProcessText() const
{
    return m_processPane->text().trimmed();
}

void ZEUI_MainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The user comes back to this window (from another program's window,
    // say): what it shows may have been deleted meanwhile. Checked once
    // the event is handled, and not under a modal window of this program.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        CheckLater();
}

void ZEUI_MainFrame::closeEvent(QCloseEvent* event)
{
    if (zeui_is_process_running(true)) {
        event->ignore();
        return;
    }
    m_closing = true;
    event->accept();
    // The program ends with its main window.
    zeui_request_quit(ZEUI_EXIT_OK);
}
