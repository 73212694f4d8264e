// The message dialog on template 288 (see zeui_message_dialog.h).
#include "zeui_message_dialog.h"

#include <algorithm>

#include <QFont>
#include <QFontMetrics>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include "zeqtui_catalogue.h"
#include "zeres_ids.h"
#include "zeui_message.h"
#include "zeui_msgids.h"
#include "zeui_qt.h"

namespace {

namespace ctl = zeres::ctl;

// The details' font: the face that message 23239 names, fixed pitch.
QFont DetailsFont()
{
    // At most 31 characters of the message are used as the face name.
    QFont font(zeui_qt_message(ZEUI_MSG_DETAILS_FONT).left(31));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(12);
    // QFontInfo describes the font Qt really matched, not the one asked for. A missing face that
    // resolved to a proportional one is therefore caught here, and the system's fixed font
    // replaces it with its own size instead of the 12 pixels.
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return font;
}

QStyle::StandardPixmap StandardIcon(ZEUI_MessageStyle::Icon icon)
{
    switch (icon) {
    case ZEUI_MessageStyle::Icon::Question: return QStyle::SP_MessageBoxQuestion;
    case ZEUI_MessageStyle::Icon::Exclamation: return QStyle::SP_MessageBoxWarning;
    case ZEUI_MessageStyle::Icon::Stop: return QStyle::SP_MessageBoxCritical;
    case ZEUI_MessageStyle::Icon::Information: break;
    }
    // Information ends up here through its break, as would a value outside the enumeration, so
    // every path returns an icon.
    return QStyle::SP_MessageBoxInformation;
}

}  // namespace

ZEUI_MessageDialog::ZEUI_MessageDialog(const zeqtui::Catalogue& catalogue, const ZEST_String& text,
                                       const ZEUI_MessageStyle& style, const ZEST_String& details, QWidget* parent)
    : Dialog(catalogue, zeres::dlg::kMessage, parent)
{
    auto* label = itemAs<QLabel>(ctl::kMessageText);
    // Plain text keeps characters such as < in a message from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setText(zeui_qt(text));
    ShowIcon(style);
    PlaceButtons(style);
    auto* box = itemAs<QPlainTextEdit>(ctl::kMessageDetails);
    // Kept for onInitDialog, which sizes the window differently with and without details.
    m_detailsShown = !details.IsEmpty();
    if (m_detailsShown) {
        box->setFont(DetailsFont());
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->setPlainText(zeui_qt(details));
    } else {
        box->hide();
    }
}

void ZEUI_MessageDialog::ShowIcon(const ZEUI_MessageStyle& style)
{
    auto* icon = itemAs<QLabel>(ctl::kMessageIcon);
    const int size = this->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(this->style()->standardIcon(StandardIcon(style.IconKind()), nullptr, this).pixmap(size, size));
    icon->setFixedSize(size, size);
}

// Works in two passes. The first hides the places the style leaves unused and must come first,
// because it finds the buttons by place; the second renumbers the used ones.
void ZEUI_MessageDialog::PlaceButtons(const ZEUI_MessageStyle& style)
{
    const std::vector<ZEUI_MessageButton> buttons = style.Buttons();
    for (int place : ZEUI_MESSAGE_PLACES) {
        bool used = false;
        for (const ZEUI_MessageButton& b : buttons)
            used = used || b.place == place;
        if (!used)
            itemAs<QPushButton>(place)->hide();
    }
    for (const ZEUI_MessageButton& b : buttons) {
        auto* button = itemAs<QPushButton>(b.place);
        button->setText(zeui_qt_message(b.caption));
        const int id = static_cast<int>(b.id);
        // From here on the button answers to its own id and no longer to its place, so the handler
        // and later lookups use the id. A click ends the dialog with that id as its result.
        controls().setId(b.place, id);
        on(id, zeqtui::Notify::Clicked, [this, id](const zeqtui::Event&) { done(id); });
    }
    // The style must supply at least one button, since front() of an empty vector is undefined.
    // The first one becomes the default and later gets the focus.
    m_first = static_cast<int>(buttons.front().id);
    auto* first = itemAs<QPushButton>(m_first);
    first->setDefault(true);
    first->setAutoDefault(true);
}

void ZEUI_MessageDialog::onInitDialog()
{
    itemAs<QPushButton>(m_first)->setFocus();
    // The text as wide as its widest line (plus a margin), within the
    // template's width; longer lines wrap.
    auto* label = itemAs<QLabel>(ctl::kMessageText);
    const QFontMetrics metrics(label->font());
    int widest = 0;
    // Each line is measured by itself, because horizontalAdvance does not break the text at
    // newlines.
    for (const QString& line : label->text().split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // With a window of 400, an icon of 32 and an average character of 6, the room is 400 - 32 - 24
    // - 24 = 320. A widest line of 200 then gives a minimum width of 210, and one of 500 gives 320
    // and wraps.
    const int room = width() - itemAs<QLabel>(ctl::kMessageIcon)->width() - 4 * metrics.averageCharWidth() - 24;
    label->setMinimumWidth(std::min(widest + 10, std::max(room, 0)));
    // zeui_fit_height only lets the window grow, so the details box keeps the template's room;
    // without details the window adjusts to what is left.
    if (m_detailsShown)
        zeui_fit_height(*this);
    else
        adjustSize();
}
