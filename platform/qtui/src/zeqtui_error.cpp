// Numbered messages of the dialog layer: the texts come from the catalogue
// compiled into the library (text/us/zeqtui.txt, "id<TAB>text" per line),
// read once on first use.
#include "zeqtui_error.h"

#include <map>
#include <mutex>

#include <QFile>

namespace zeqtui {
namespace {

const std::map<int, QString>& texts()
{
    static std::map<int, QString> table;
    static std::once_flag once;
    std::call_once(once, [] {
        QFile file(QStringLiteral(":/zeqtui/text/us/zeqtui.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            bool ok = false;
            const int id = line.left(tab).toInt(&ok);
            if (tab > 0 && ok)
                table[id] = line.mid(tab + 1);
        }
    });
    return table;
}

}  // namespace

QString messageText(int number, const QStringList& args)
{
    const auto& table = texts();
    const auto it = table.find(number);
    if (it == table.end())
        return QStringLiteral("Message %1 has no text (%2).").arg(number).arg(args.join(QStringLiteral(", ")));
    // One pass, so that an argument holding "%2" is left as it is.
    const QString& pattern = it->second;
    QString text;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1].isDigit()) {
            const int n = pattern[i + 1].digitValue();
            if (n >= 1 && n <= args.size()) {
                text += args[n - 1];
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

QString numberedMessage(int number, const QStringList& args)
{
    return QStringLiteral("QTUI-%1: ").arg(number, 4, 10, QLatin1Char('0')) + messageText(number, args);
}

Error::Error(int number, const QStringList& args)
    : std::runtime_error(numberedMessage(number, args).toStdString()), number_(number)
{ }

}  // namespace zeqtui
