// The dialog layer's exception and the texts of its numbered messages.
//
// Every failure of the layer (a resource set that is not loaded, a bad
// resource file, a template or control that is missing or of another kind)
// is a zeqtui::Error whose text reads "QTUI-nnnn: ..." and names the
// resource; the layer never shows a half-built window.
#pragma once

#include <stdexcept>
#include <string>

#include <QString>
#include <QStringList>

#include "zeqtui_msgids.h"

namespace zeqtui {

// The text of message `number` with %1..%n replaced by `args`, without the
// "QTUI-nnnn: " prefix. A number without a text gives a text that says so.
QString messageText(int number, const QStringList& args = {});

// "QTUI-nnnn: " + messageText(number, args).
QString numberedMessage(int number, const QStringList& args = {});

class Error : public std::runtime_error {
public:
    Error(int number, const QStringList& args = {});
    int number() const { return number_; }
    QString text() const { return QString::fromUtf8(what()); }

private:
    int number_;
};

}  // namespace zeqtui
