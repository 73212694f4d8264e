// Texts and the resource catalogue of the shell's windows (see zeui_qt.h).
#include "zeui_qt.h"

#include <algorithm>

#include <QLayout>
#include <QWidget>

#include "zeqtui_catalogue.h"
#include "zeui_message.h"

// Supplies the shell's windows with message texts as QString, the one catalogue they share, and a
// resize that fits a window to its layout.
QString zeui_qt_message(long id, const ZEST_Arg& a1, const ZEST_Arg& a2, const ZEST_Arg& a3)
{
    return zeui_qt(zeui_message_text(id, a1, a2, a3));
}

const zeqtui::Catalogue& zeui_catalogue()
{
    // Created at the first call and never deleted, so the reference stays valid even while static
    // objects are destroyed.
    static const zeqtui::Catalogue* catalogue = new zeqtui::Catalogue(QStringLiteral(":/zeres"));
    return *catalogue;
}

void zeui_fit_height(QWidget& window)
{
    QLayout* layout = window.layout();
    if (layout == nullptr)
        return;
    layout->activate();
    const int width = std::max(window.width(), layout->totalMinimumSize().width());
    // Wrapped text needs more height the narrower it is, so the height is asked for the final
    // width.
    const int hint =
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    // The window never shrinks: at 300 high, a hint of 250 leaves it at 300.
    window.resize(width, std::max(window.height(), hint));
}
