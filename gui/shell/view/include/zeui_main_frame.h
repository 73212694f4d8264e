// The main window: the menu bar of menu 128 with the keys of accelerator
// table 128, the toolbar (New, Open, About, context help, Cancel Process
// from the strip of bitmap 128, each with its status and tooltip prompt),
// the two-pane status bar (the text pane and the running-process pane), and
// the view in the middle. Every command of the menus, the toolbar and the
// keys goes through one dispatch: the command table decides whether it is
// enabled and guarded (zeui_commands.h), a registered handler runs it. A
// close while a process runs is refused with message 23020.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QMainWindow>

#include "zeui_commands.h"

class QAction;
class QLabel;
class QToolBar;

class ZEUI_MainFrame : public QMainWindow {
public:
    explicit ZEUI_MainFrame(QWidget* parent = nullptr);
    ~ZEUI_MainFrame() override;

    // Registers the handler of a command (the application, the view and
    // the pages register theirs); a command without one stays disabled.
    void SetHandler(int command, std::function<void()> handler);
    // The source of what the enabling rules read beyond a running process
    // (the view: session, sheet, selection); none: no session.
    void SetContextSource(std::function<ZEUI_CommandContext()> source);

    // The check that runs before every command and when the window becomes
    // active again (the view: the open session still exists); a command
    // is then judged by what the check left.
    void SetCommandCheck(std::function<void()> check);
    // Runs the command check once the event being handled is done (a
    // window that the check may replace is still in its own signal).
    void CheckLater();

    // Runs a command as the menus do: the command check first; nothing when
    // it is disabled, 23020 and nothing else when it is guarded and a
    // process runs. Answers whether its handler ran.
    bool Command(int command);
    // Whether the command is enabled now.
    bool Enabled(int command) const;
    // Enables and disables every action by the table.
    void UpdateCommands();

    // The view in the middle (replaces the previous one).
    void SetView(QWidget* view);
    QWidget* View() const { return m_view; }

    // The status bar's panes: the text pane (progress and prompts) and the
    // running-process pane.
    void SetStatusText(const QString& text);
    void SetProcessText(const QString& text);
    QString StatusText() const;
    QString ProcessText() const;

    QToolBar* ToolBar() const { return m_toolBar; }
    // The action of a command in the menus or toolbar (null when none).
    QAction* Action(int command) const;

    // Set once a close was accepted.
    bool Closing() const { return m_closing; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildMenus();
    void BuildKeys();
    void BuildToolBar();
    void BuildStatusBar();
    void Track(QAction* action, int command);
    void Check();

    std::map<int, std::function<void()>> m_handlers;
    std::function<ZEUI_CommandContext()> m_context;
    std::function<void()> m_check;
    bool m_checking = false;
    // Commands running (nested while a long one pumps the events).
    int m_commands = 0;
    std::multimap<int, QAction*> m_actions;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_statusPane = nullptr;
    QLabel* m_processPane = nullptr;
    QWidget* m_view = nullptr;
    bool m_closing = false;
};
