// GANT's resource set, message texts and message boxes.
#include "gant_ui.h"

#include "gant_run.h"
#include "zeqtui_catalogue.h"
#include "zeqtui_modal.h"

namespace gant {

const zeqtui::Catalogue& catalogue() {
    static const zeqtui::Catalogue set(QStringLiteral(":/gant"));
    return set;
}

QString messageText(const Message& message) {
    const QString pattern = catalogue().string(message.id);
    // One pass, so that an argument holding "%2" stays as it is.
    QString text;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'%' && i + 1 < pattern.size() && pattern[i + 1].isDigit()) {
            const auto n = static_cast<std::size_t>(pattern[i + 1].digitValue());
            if (n >= 1 && n <= message.args.size()) {
                text += QString::fromStdString(message.args[n - 1]);
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

void showMessage(QWidget* parent, const Message& message) {
    zeqtui::Icon icon = zeqtui::Icon::None;
    switch (message.icon) {
    case Icon::Stop:
        icon = zeqtui::Icon::Stop;
        break;
    case Icon::Exclamation:
        icon = zeqtui::Icon::Exclamation;
        break;
    case Icon::Information:
        icon = zeqtui::Icon::Information;
        break;
    case Icon::None:
        break;
    }
    zeqtui::messageBox(parent, messageText(message), catalogue().string(kStrTitle), zeqtui::Buttons::Ok, icon);
}

void QtImportUi::message(const Message& message) {
    showMessage(parent_, message);
}

ArchiverResult QtImportUi::archive(const std::vector<std::string>& words) {
    return runArchiver(words, parent_);
}

}  // namespace gant
