// The notifying edits: a line edit of a page that tells the page when the
// user's edit left it empty or gave it its first character
// (ZEUI_NotifyEdit), and the one that takes a name in double quotes, where
// a lone quote is no content yet (ZEUI_QuoteEdit, with the name it holds).
// Text the program sets gives no notice: a page evaluates its fields again
// in its own handlers as well.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <QObject>

#include "zeqtui_window.h"
#include "zeui_edits.h"

class ZEUI_NotifyEdit : public QObject {
public:
    // The page's handler of the notices: the edit's id and the notice.
    using Notify = std::function<void(int id, ZEUI_EditNotice notice)>;

    explicit ZEUI_NotifyEdit(QObject* parent = nullptr);
    ~ZEUI_NotifyEdit() override;

    // Follows the line edit `id` of window (Error 1206/1207 when it has
    // none); notify gets its notices.
    void AttachToItem(int id, zeqtui::Window& window, Notify notify);
    int Id() const { return m_id; }

protected:
    // The notice of the text after an edit of the user.
    virtual ZEUI_EditNotice CheckText(std::string_view text) const;

private:
    int m_id = -1;
    Notify m_notify;
};

class ZEUI_QuoteEdit : public ZEUI_NotifyEdit {
public:
    using ZEUI_NotifyEdit::ZEUI_NotifyEdit;
    // The name the field's text stands for (zeui_parse_name).
    static std::string ParseName(std::string_view text, bool check) { return zeui_parse_name(text, check); }

protected:
    ZEUI_EditNotice CheckText(std::string_view text) const override;
};
