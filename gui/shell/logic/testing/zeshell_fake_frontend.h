// A scripted front end for the shell's logic tests: it records every
// message the logic shows (text, style word, details) and answers each with
// the next scripted button (the dialog's first button when the script is
// empty), counts pumps, keeps the status bar's panes and the cursors, and
// records a quit. Installed for the test's scope.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "zeui_frontend.h"
#include "zeui_message.h"

class FakeFrontend : public ZEUI_Frontend {
public:
    struct Shown {
        std::string text;
        uint32_t style;
        std::string details;
    };

    FakeFrontend() { zeui_install_frontend(this); }
    ~FakeFrontend() override
    {
        zeui_install_frontend(nullptr);
        zeui_clear_quit();
    }
    FakeFrontend(const FakeFrontend&) = delete;
    FakeFrontend& operator=(const FakeFrontend&) = delete;

    // The answers to the next messages, in order.
    void Answer(std::initializer_list<long> answers) { answers_.insert(answers_.end(), answers); }
    // Forgets the answers not used.
    void ClearAnswers() { answers_.clear(); }
    // Runs while the next message is shown (before it is answered).
    void OnShow(std::function<void(const Shown&)> hook) { onShow_ = std::move(hook); }

    long ShowMessage(const ZEST_String& text, const ZEUI_MessageStyle& style, const ZEST_String& details) override
    {
        shown.push_back({std::string(text.View()), style.Word(), std::string(details.View())});
        if (onShow_)
            onShow_(shown.back());
        if (answers_.empty())
            return style.Buttons().front().id;
        const long answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    bool PumpMessages() override
    {
        ++pumps;
        if (onPump)
            onPump();
        return quitWhilePumping;
    }
    bool StatusText(const ZEST_String& text) override
    {
        if (!statusBar)
            return false;
        status = std::string(text.View());
        return true;
    }
    void ProcessText(const ZEST_String& text) override { processTexts.emplace_back(text.View()); }
    void ProcessRunning(bool running) override { runningChanges.push_back(running); }
    void WaitCursor(bool on) override { cursors += on ? 1 : -1; }
    void Quit(int s) override { quits.push_back(s); }

    std::vector<Shown> shown;
    int pumps = 0;
    // Runs at each pump (what a user does while a long action pumps).
    std::function<void()> onPump;
    bool quitWhilePumping = false;
    bool statusBar = false;
    std::string status;
    std::vector<std::string> processTexts;
    std::vector<bool> runningChanges;
    int cursors = 0;
    std::vector<int> quits;

private:
    std::deque<long> answers_;
    std::function<void(const Shown&)> onShow_;
};
