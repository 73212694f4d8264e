// GANT's resource set, message texts and message boxes.
#include "gant_ui.h"

#include "gant_paths.h"
#include "gant_run.h"
#include "zeqtui_catalogue.h"
#include "zeqtui_modal.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include <sys/stat.h>

#include <iostream>

namespace gant {

// Turns message ids into texts and boxes drawn from one resource set, which is built on the first
// call and shared by later ones. Texts are looked up and filled in by messageText, which
// showMessage puts into a box; checkProgram reports its refusals the same way. The import steps
// reach these helpers through QtImportUi, which also hands their archiver runs to runArchiver with
// the same parent widget.
const zeqtui::Catalogue& catalogue()
{
    static const zeqtui::Catalogue set(QStringLiteral(":/gant"));
    return set;
}

QString messageText(const Message& message)
{
    const QString pattern = catalogue().string(message.id);
    // One pass, so that an argument holding "%2" stays as it is.
    QString text;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // A single digit is read, so "%10" is argument 1 followed by "0". With one argument, "%2"
        // and "%0" fail the range test below and are copied as they stand, as is a "%" at the end.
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

void showMessage(QWidget* parent, const Message& message)
{
    zeqtui::Icon icon = zeqtui::Icon::None;
    switch (message.icon) {
    case Icon::Stop: icon = zeqtui::Icon::Stop; break;
    case Icon::Exclamation: icon = zeqtui::Icon::Exclamation; break;
    case Icon::Information: icon = zeqtui::Icon::Information; break;
    case Icon::None: break;
    }
    zeqtui::messageBox(parent, messageText(message), catalogue().string(kStrTitle), zeqtui::Buttons::Ok, icon);
}

std::string completedProgram(const std::string& base, const std::string& name)
{
    return normalPath(!name.empty() && name.front() == '/' ? name : base + "/" + name);
}

int checkProgram(QWidget* owner, QLineEdit* edit, const std::string& base, int missingId, int unreadableId)
{
    const std::string name = completedProgram(base, edit->text().trimmed().toStdString());
    // Written back before the checks, so that after a refusal the edit shows the full path that
    // was tried.
    edit->setText(QString::fromStdString(name));
    struct stat st { };
    // stat follows links, so a link to a directory is refused like the directory itself.
    if (stat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        showMessage(owner, missingId);
        return 0;
    }
    if (!canOpenForReading(name)) {
        showMessage(owner, unreadableId);
        return 0;
    }
    return 1;
}

QString chooseProgram(QWidget* parent, int titleId, const QString& start)
{
    QFileDialog chooser(parent, catalogue().string(titleId));
    chooser.setOption(QFileDialog::DontUseNativeDialog, true);
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setOption(QFileDialog::ReadOnly, true);
    chooser.setNameFilter(catalogue().string(kStrExecutablesFilter));
    const QFileInfo info(start);
    if (!start.isEmpty()) {
        // When `start` is a file, or does not exist, the chooser opens in the directory part of
        // its path.
        chooser.setDirectory(info.isDir() ? start : info.absolutePath());
    }
    if (zeqtui::runModal(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty()) {
        return {};
    }
    return chooser.selectedFiles().front();
}

void QtImportUi::message(const Message& message)
{
    // After a signal the process is ending: a box would wait for nobody.
    if (importInterrupted()) {
        std::cerr << "message: " << messageText(message).toStdString() << std::endl;
        return;
    }
    showMessage(parent_, message);
}

ArchiverResult QtImportUi::archive(const std::vector<std::string>& words)
{
    return runArchiver(words, parent_);
}

}  // namespace gant
