// Small helpers of the shell's windows: texts between the foundation's
// strings and Qt's, numbered messages as window texts, and the catalogue of
// the resource library (templates, menus, strings, pictures) every window of
// the shell is built from.
#pragma once

#include <string>

#include <QString>

#include "zest_string.h"

class QWidget;

namespace zeqtui {
class Catalogue;
}

inline QString zeui_qt(const ZEST_String& text)
{
    return QString::fromUtf8(text.Text(), static_cast<qsizetype>(text.View().size()));
}

inline QString zeui_qt(const std::string& text)
{
    return QString::fromStdString(text);
}

inline std::string zeui_std(const QString& text)
{
    return text.toStdString();
}

// The text of numbered message id (23023 with the number when it has none).
QString zeui_qt_message(long id, const ZEST_Arg& a1 = ZEST_Arg(), const ZEST_Arg& a2 = ZEST_Arg(),
                        const ZEST_Arg& a3 = ZEST_Arg());

// The catalogue of the loaded resource library (prefix ":/zeres"); made at
// the first call, once the library is loaded (the dialog layer's Error when
// it is not).
const zeqtui::Catalogue& zeui_catalogue();

// Makes a window as high as its content needs at its width, never lower
// than it is (a text set after the window was sized from its template).
void zeui_fit_height(QWidget& window);
