// The notifying edits (see zeui_edits_view.h).
#include "zeui_edits_view.h"

#include <QLineEdit>

ZEUI_NotifyEdit::ZEUI_NotifyEdit(QObject* parent) : QObject(parent) { }

ZEUI_NotifyEdit::~ZEUI_NotifyEdit() = default;

void ZEUI_NotifyEdit::AttachToItem(int id, zeqtui::Window& window, Notify notify)
{
    auto* edit = window.itemAs<QLineEdit>(id);
    m_id = id;
    m_notify = std::move(notify);
    // Every edit of the user (typing, backspace, Delete, cut, paste), never
    // a text the program sets.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QByteArray bytes = text.toUtf8();
        const ZEUI_EditNotice notice = CheckText(std::string_view(bytes.constData(), bytes.size()));
        if (notice != ZEUI_EditNotice::None && m_notify)
            m_notify(m_id, notice);
    });
}

ZEUI_EditNotice ZEUI_NotifyEdit::CheckText(std::string_view text) const
{
    return zeui_notify_check(text);
}

ZEUI_EditNotice ZEUI_QuoteEdit::CheckText(std::string_view text) const
{
    return zeui_quote_check(text);
}
