// GANT's windowing helpers over the dialog layer: its resource set
// (":/gant"), the texts of its messages, message boxes, and the user
// interface the import steps talk to in the GUI.
#pragma once

#include "gant_importer.h"
#include "gant_strings.h"

#include <QString>

class QLineEdit;
class QWidget;

namespace zeqtui {
class Catalogue;
}

namespace gant {

// GANT's templates and string table.
const zeqtui::Catalogue& catalogue();
// The text of a message: its string with %1, %2 ... replaced by the arguments.
QString messageText(const Message& message);
// Shows the message in a box (caption: GANT's title; OK only) owned by `parent`.
void showMessage(QWidget* parent, const Message& message);
inline void showMessage(QWidget* parent, int id, Icon icon = Icon::None)
{
    showMessage(parent, Message{id, {}, icon});
}

// A program name completed against the product path `base`: a relative name
// N becomes base/N, and either is normalised (gant_paths.h).
std::string completedProgram(const std::string& base, const std::string& name);
// Checks the program named in `edit` (not empty): completes its name against
// `base` and writes it back; then `missingId` when it is not an existing
// file, `unreadableId` when it does not open for reading. 1, or 0 after the
// message box (owned by `owner`).
int checkProgram(QWidget* owner, QLineEdit* edit, const std::string& base, int missingId, int unreadableId);
// A file chooser for a program, titled by string `titleId`, opening where
// `start` lies; the chosen path, or empty.
QString chooseProgram(QWidget* parent, int titleId, const QString& start);

// The import steps' user interface in the GUI: message boxes and runArchiver.
class QtImportUi : public ImportUi {
public:
    explicit QtImportUi(QWidget* parent = nullptr) : parent_(parent) { }
    void setParent(QWidget* parent) { parent_ = parent; }
    void message(const Message& message) override;
    ArchiverResult archive(const std::vector<std::string>& words) override;

private:
    QWidget* parent_;
};

}  // namespace gant
